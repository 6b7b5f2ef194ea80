// The backward walk over a UTF-8 text: the step over one character.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_backward_text.h"

namespace {

using marc_record_internal::BackwardText;

// The step as it reads without the ASCII shortcut.
std::int32_t stepBackByLeadOctet(BackwardText& t, std::int32_t p, Utf8CharClass& chars, std::string& ch) {
  const std::string_view text = t.in();
  const std::int32_t q = Utf8CharClass::Utf8CharFindFirstOctet(text.substr(0, static_cast<std::size_t>(p)), p);
  if (q < 1) return 0;
  const std::int32_t n = chars.Utf8CharOctets(text.substr(static_cast<std::size_t>(q - 1), 1));
  const std::int32_t own = p - q + 1;
  if (n < own) t.put(text.substr(static_cast<std::size_t>(q - 1 + n), static_cast<std::size_t>(own - n)));
  t.takeInto(ch, q, p, n);
  if (n > own) t.dropDone(static_cast<std::size_t>(n - own));
  chars.setUtf8Char(ch);
  return q;
}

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
