// Character references back into UTF-8 characters. The text is visited from its end to its
// start; everything from the visited position on (the tail) is final except for the references
// that earlier positions start. The tail is kept at the back of one buffer and grows toward the
// front, and the terminators it holds (";", blank, line feed) are kept in a stack, so finding
// the end of a reference and replacing it costs only the reference's length.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "marc/xml/xml_entity_table.h"

namespace xml_entities {

const Entity* FindEntity(std::string_view key) {
  const auto it = std::lower_bound(kKeys.begin(), kKeys.end(), key, [](const Key& k, std::string_view v) {
    return marc_record_internal::compareBytes(k.Text, v) < 0;
  });
  if (it == kKeys.end() || it->Text != key) return nullptr;
  return &kEntities[it->Entity];
}

}  // namespace xml_entities

namespace {

bool isTerminator(char c) { return c == ';' || c == ' ' || c == '\n'; }

// The tail of the text, stored at the back of a buffer.
class Tail {
 public:
  explicit Tail(std::size_t capacity) : buffer_(capacity, '\0'), front_(capacity) {}

  std::size_t size() const { return buffer_.size() - front_; }
  char at(std::size_t i) const { return buffer_[front_ + i]; }
  std::string_view view(std::size_t from, std::size_t length) const {
    return std::string_view(buffer_).substr(front_ + from, length);
  }
  // Position in the tail of the first terminator, or npos.
  std::size_t firstTerminator() const {
    return terminators_.empty() ? std::string_view::npos : terminators_.back() - front_;
  }

  void prepend(std::string_view text) {
    if (text.size() > front_) grow(text.size());
    for (std::size_t i = text.size(); i-- > 0;) {
      buffer_[--front_] = text[i];
      if (isTerminator(text[i])) terminators_.push_back(front_);
    }
  }
  void dropFront(std::size_t n) {
    front_ += n;
    while (!terminators_.empty() && terminators_.back() < front_) terminators_.pop_back();
  }
  std::string text() const { return buffer_.substr(front_); }

 private:
  void grow(std::size_t need) {
    const std::size_t extra = std::max(need, buffer_.size() + 16);
    buffer_.insert(0, extra, '\0');
    front_ += extra;
    for (std::size_t& t : terminators_) t += extra;
  }

  std::string buffer_;
  std::size_t front_;
  std::vector<std::size_t> terminators_;  // buffer positions, the front-most last
};

bool allIn(std::string_view digits, bool hex) {
  for (char c : digits) {
    const bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::int32_t Utf8MarcRecordClass::LesserNonZero(std::int32_t lNumeral1, std::int32_t lNumeral2) {
  if (lNumeral1 == 0) return lNumeral2;
  if (lNumeral2 == 0) return lNumeral1;
  return lNumeral1 < lNumeral2 ? lNumeral1 : lNumeral2;
}

std::string Utf8MarcRecordClass::XmlUnconditionText(std::string sText, bool bTranslateUnknownAmpsersandNotations) {
  if (!IsUtf8()) return sText;
  Tail tail(sText.size());
  std::string replacement;
  for (std::size_t p = sText.size(); p-- > 0;) {
    const char c = sText[p];
    if (c == '\r' || c == '\n') continue;  // deleted
    if (c == '\xC2' && tail.size() > 0 && tail.at(0) == '\xA0') {
      tail.dropFront(1);
      tail.prepend(" ");
      continue;
    }
    tail.prepend(std::string_view(&c, 1));
    if (c != '&') continue;

    // The reference: "&", the name, and a ";" that belongs to it; a blank or line feed ends it
    // and stays; without a terminator it runs to the end.
    const std::size_t t = tail.firstTerminator();
    std::size_t length = tail.size();
    std::string_view name = tail.view(1, tail.size() - 1);
    if (t != std::string_view::npos) {
      name = tail.view(1, t - 1);
      length = tail.at(t) == ';' ? t + 1 : t;
    }

    bool replace = false;
    replacement.clear();
    if (const xml_entities::Entity* e = xml_entities::FindEntity(name)) {
      replace = true;
      switch (e->Kind) {
        case 1:
          replacement = std::string(1, e->Name[0]) + SpecialCharacter(e->Char);
          break;
        case 2:
        case 3:
          replacement = SpecialCharacter(e->Char);
          break;
        case 4:
          replacement = e->Ascii;
          break;
        default:
          replacement = Utf8CharClass::UcsNumericToUtf8(static_cast<std::int32_t>(e->CodePoint));
          break;
      }
    } else if (bTranslateUnknownAmpsersandNotations && !name.empty()) {
      std::string_view digits;
      bool hex = false;
      bool numeric = true;
      if (name[0] == '#') {
        hex = name.size() == 1 || name[1] == 'x' || name[1] == 'X';
        digits = name.substr(hex ? std::min<std::size_t>(2, name.size()) : 1);
      } else if (name[0] == 'x' || name[0] == 'X') {
        hex = true;
        digits = name.substr(1);
      } else {
        numeric = false;
      }
      if (numeric && allIn(digits, hex)) {
        if (digits.empty()) {
          replace = true;  // a name without digits is removed
        } else if (hex) {
          char32_t cp = 0;
          if (marc_record_internal::hexReferenceCodePoint(digits, cp)) {
            charObject_.setUtf8Char(Utf8CharClass::Utf8Of(cp));
            replacement = charObject_.Utf8Char();
            replace = true;
          }
        } else {
          std::int64_t value = 0;
          for (char d : digits) {
            value = value * 10 + (d - '0');
            if (value > 0x10FFFF) break;
          }
          if (value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
            replacement = Utf8CharClass::UcsNumericToUtf8(static_cast<std::int32_t>(value));
            replace = true;
          }
        }
      }
    }
    if (replace) {
      tail.dropFront(length);
      tail.prepend(replacement);
    }
  }
  return tail.text();
}
