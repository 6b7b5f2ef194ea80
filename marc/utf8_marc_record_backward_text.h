#pragma once
// A text rewritten from its end towards its start in one pass: the part not yet examined is the
// input's prefix, the rewritten part is kept reversed, so putting text in front of it is an
// append. Positions count from 1, as the in-place rewrite they stand for.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"

namespace marc_record_internal {

class BackwardText {
 public:
  explicit BackwardText(std::string_view in) : in_(in) { done_.reserve(in.size() + in.size() / 4 + 8); }

  std::string_view in() const { return in_; }
  // Octet at 1-based position p of the part not yet examined.
  char at(std::int32_t p) const { return in_[static_cast<std::size_t>(p - 1)]; }

  // The rewritten part (the text after the current position).
  std::size_t doneSize() const { return done_.size(); }
  char doneAt(std::size_t k) const { return done_[done_.size() - 1 - k]; }
  // Truncates rather than resizes: a resize has a growing branch, which the optimizer cannot
  // always rule out.
  void dropDone(std::size_t n) { done_.erase(done_.size() - std::min(n, done_.size())); }

  // Puts s in front of the rewritten part.
  void put(std::string_view s) { done_.append(s.rbegin(), s.rend()); }
  void put(char c) { done_.push_back(c); }

  // The n octets of the text from the unexamined position q on, as an in-place rewrite would read
  // them: the input's octets q..last, then the first octets of the rewritten part. `last` is the
  // end of the unexamined stretch; octets of the input from q + n to last are left out.
  void takeInto(std::string& out, std::int32_t q, std::int32_t last, std::int32_t n) const {
    const std::int32_t own = std::min(n, last - q + 1);
    out.assign(in_.substr(static_cast<std::size_t>(q - 1), static_cast<std::size_t>(own)));
    for (std::int32_t k = 0; k < n - own && static_cast<std::size_t>(k) < done_.size(); ++k)
      out += doneAt(static_cast<std::size_t>(k));
  }

  // The delimiter rule at position p: "|" with a space after the subfield code (before the
  // octet at p + 2, or appended) and before it (when the octet at p - 1 is not a space).
  void putDelimiter(std::int32_t p) {
    if (done_.size() >= 2) {
      if (doneAt(1) != ' ') {
        const char code = done_.back();
        done_.back() = ' ';
        done_.push_back(code);
      }
    } else {
      done_.insert(done_.begin(), ' ');
    }
    done_.push_back('|');
    if (p > 1 && at(p - 1) != ' ') done_.push_back(' ');
  }

  std::string finish() {
    std::reverse(done_.begin(), done_.end());
    return std::move(done_);
  }

 private:
  std::string_view in_;
  std::string done_;
};

// Steps back over the UTF-8 character whose lead octet precedes position p (p itself included):
// octets after the character up to p (continuations without a lead) are put back as they are,
// the character's octets are taken as the in-place rewrite reads them and made current in
// `chars`. Returns the character's 1-based start, 0 when there is none.
inline std::int32_t stepBackByLeadOctet(BackwardText& t, std::int32_t p, Utf8CharClass& chars, std::string& ch) {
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

// stepBackByLeadOctet with an ASCII octet at p taken as a character of its own.
inline std::int32_t stepBackOneCharacter(BackwardText& t, std::int32_t p, Utf8CharClass& chars, std::string& ch) {
  const std::string_view text = t.in();
  if (p >= 1 && static_cast<std::size_t>(p) <= text.size() &&
      static_cast<unsigned char>(text[static_cast<std::size_t>(p - 1)]) < 0x80) {
    ch.clear();
    ch.push_back(text[static_cast<std::size_t>(p - 1)]);
    chars.setUtf8Char(ch);
    return p;
  }
  return stepBackByLeadOctet(t, p, chars, ch);
}

}  // namespace marc_record_internal
