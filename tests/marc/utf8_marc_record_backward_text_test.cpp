// The backward walk over a UTF-8 text: the step over one character.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_backward_text.h"

namespace {

using marc_record_internal::BackwardText;
using marc_record_internal::stepBackByLeadOctet;

// Walks text from its end, putting back each character as it was taken, and records every step.
template <typename Step>
std::string walk(std::string_view text, Step step) {
  BackwardText t(text);
  Utf8CharClass chars;
  std::string steps;
  for (std::int32_t p = static_cast<std::int32_t>(text.size()); p >= 1;) {
    std::string ch;
    const std::int32_t q = step(t, p, chars, ch);
    steps += std::to_string(q) + ":" + ch + ":" + chars.Utf8Char() + chars.UcsChar() + ";";
    if (q < 1) break;
    t.put(ch);
    p = q - 1;
  }
  return steps + "=" + t.finish();
}

TEST(BackwardText, AsciiStepsAgreeWithTheStepByLeadOctet) {
  const std::vector<std::string> units = {"a", " ", "|", "\x1F", "\x7F", "\xC3\xA9", "\xE2\x80\x98", "\xF0\x9D\x90\x80",
                                          "\x80", "\xBF", "\xC3", "\xE2\x82", "\xFF"};
  std::mt19937 rng(82);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (std::size_t n = rng() % 16; n > 0; --n) text += units[rng() % units.size()];
    ASSERT_EQ(walk(text, marc_record_internal::stepBackOneCharacter), walk(text, stepBackByLeadOctet)) << text;
  }
}

}  // namespace
