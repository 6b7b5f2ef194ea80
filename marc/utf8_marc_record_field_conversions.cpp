// Field conversions and edits: 533 $7 <-> 539, insertion of $h, removal of a normalized text
// from the front of a string, and the caption and number readers of numbering text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// One element of the 533 $7 data: its 539 code, 0-based start and width.
struct ReproductionElement {
  char code;
  std::size_t start;
  std::size_t width;
};

// The place of publication keeps all three positions in both directions.
constexpr std::array<ReproductionElement, 7> kElements = {{
    {'a', 0, 1},
    {'b', 1, 4},
    {'c', 5, 4},
    {'d', 9, 3},
    {'e', 12, 1},
    {'f', 13, 1},
    {'g', 14, 1},
}};

bool isCapitalAscii(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string Utf8MarcRecordClass::Convert533Sfd7To539(const std::string& s533Subfield7) const {
  std::string data = s533Subfield7;
  if (!data.empty() && data[0] == kDelimiter) data = platform::RTrim(std::string_view(data).substr(std::min<std::size_t>(2, data.size())));
  if (data.empty()) return {};
  // Positions past the end read as blanks: an element cut short is then blank or too short,
  // except a two-letter place code whose padding blank was trimmed away, which still counts.
  if (data.size() < 15) data.resize(15, ' ');
  std::string out;
  for (const ReproductionElement& e : kElements) {
    const std::string value = platform::Trim(std::string_view(data).substr(e.start, e.width));
    // Dates need all four characters; a place code two or three.
    const std::size_t needed = e.code == 'd' ? 2 : e.width;
    if (value.size() >= needed) out.append(1, kDelimiter).append(1, e.code).append(value);
  }
  return out;
}

std::string Utf8MarcRecordClass::Convert539To533Sfd7(const std::string& sWhole539Field) const {
  std::string out(15, ' ');
  const std::string& s = sWhole539Field;
  std::size_t pos = 0;
  std::string code = "a";
  if (!s.empty() && s[0] == kDelimiter) {
    code = s.substr(1, 1);
    pos = std::min<std::size_t>(2, s.size());
  }
  while (true) {
    const std::size_t next = s.find(kDelimiter, pos);
    const std::string text = platform::RTrim(std::string_view(s).substr(pos, next == npos ? npos : next - pos));
    for (const ReproductionElement& e : kElements) {
      if (code.size() != 1 || code[0] != e.code) continue;
      std::string value = text;
      // A place code shorter than three is padded with blanks, as place codes are.
      const char pad = e.code == 'd' && !value.empty() ? ' ' : kFill;
      if (value.size() < e.width) value.append(e.width - value.size(), pad);
      out.replace(e.start, e.width, value, 0, e.width);
    }
    if (next == npos) break;
    code = s.substr(next + 1, 1);
    pos = std::min(next + 2, s.size());
  }
  return out;
}

void Utf8MarcRecordClass::FldInsertSubfieldH(const std::string& sSubfieldHText) {
  // A control field has no subfields to carry $h: its text would lose its punctuation for nothing.
  if (!hasField() || cur().IsControl) return;
  if (SfdFindFirst("h", "")) return;

  // Steps back over deleted subfields; false when none is left.
  const auto skipDeletedBack = [this] {
    while (SfdWasFound() && curSfd().Deleted) SfdMovePrev();
    return SfdWasFound();
  };
  bool defaultFullStop = false;
  bool anchored = false;
  if (FldTag() == "245") {
    for (const char* code : {"b", "c"}) {
      if (!SfdFindFirst(code, "")) continue;
      SfdMovePrev();
      anchored = skipDeletedBack();
      if (!anchored) return;  // the subfield opens the field: no place before it
      break;
    }
    if (!anchored) defaultFullStop = true;
  }
  if (!anchored) {
    SfdMoveLast();
    if (!skipDeletedBack()) return;
  }

  // The anchor's place among the live subfields, to find it again after its text is stored.
  const std::int16_t anchor = SfdPointer();
  std::int16_t ordinal = 0;
  for (std::int16_t i = cur().FirstSfd; i >= 0 && i != anchor; i = cur().Subfields[static_cast<std::size_t>(i)].NextSfd)
    if (!cur().Subfields[static_cast<std::size_t>(i)].Deleted) ++ordinal;

  std::string text = SfdText();
  std::string moved;
  while (!text.empty() && std::string_view("., /:;=").find(text.back()) != std::string_view::npos) {
    moved.insert(moved.begin(), text.back());
    text.pop_back();
  }
  if (defaultFullStop && moved.empty()) moved = ".";
  if (text != SfdText()) {
    setSfdText(text);
    SfdMoveFirst();
    for (std::int16_t k = 0; SfdWasFound(); SfdMoveNext()) {
      if (curSfd().Deleted) continue;
      if (k == ordinal) break;
      ++k;
    }
    if (!SfdWasFound()) return;
  }

  std::string h = sSubfieldHText;
  if (h.empty() || h[0] != '[') h.insert(0, "[");
  if (h.find(']') == npos) h += "]";
  if (!moved.empty()) h = h.substr(0, h.rfind(']') + 1) + moved;
  SfdInsertAfter("h", h);
}

bool Utf8MarcRecordClass::RemoveTextFromFront(const std::string& sTextToRemove, std::string& sTextFromWhichToRemove,
                                              bool bRemoveAdditionalNulls) {
  // The correction library's build has no such member: it never removes anything.
  if (IsCorrectionLibraryVariant()) return false;
  const std::string target = NormString(sTextToRemove, true);
  if (!isUtf8_) return false;

  const std::string& text = sTextFromWhichToRemove;
  // Length and comparison form of the character at i.
  const auto characterAt = [this, &text](std::size_t i, std::string& form) {
    std::size_t n = static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(text).substr(i, 1)));
    n = std::min(n, text.size() - i);
    charObject_.setUtf8Char(std::string_view(text).substr(i, n));
    form = charObject_.Utf8CharNorm();
    return n;
  };

  std::string prefix;
  std::string form;
  std::string previous;
  std::size_t i = 0;
  bool matched = false;
  while (i < text.size() && !matched) {
    i += characterAt(i, form);
    if (form == " ") {
      if (!prefix.empty() && previous != " ") prefix += ' ';
    } else {
      prefix += form;
    }
    previous = form;
    matched = prefix == target;
    if (prefix.size() > target.size()) return false;  // the prefix only grows
  }
  if (!matched) return false;

  std::string rest = platform::Trim(std::string_view(text).substr(i));
  if (bRemoveAdditionalNulls) {
    std::size_t from = 0;
    while (from < rest.size()) {
      const std::size_t n = [&] {
        std::size_t len = static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(rest).substr(from, 1)));
        len = std::min(len, rest.size() - from);
        charObject_.setUtf8Char(std::string_view(rest).substr(from, len));
        return len;
      }();
      if (!platform::Trim(charObject_.Utf8CharNorm()).empty()) break;
      from += n;
      while (from < rest.size() && rest[from] == ' ') ++from;
    }
    rest.erase(0, from);
  }
  sTextFromWhichToRemove = std::move(rest);
  return true;
}

void Utf8MarcRecordClass::TakeCaptionFromFront(std::string& sText, std::string& sCaption, bool& bSlashBeforeDigit) {
  sCaption.clear();
  bSlashBeforeDigit = false;
  const std::string& t = sText;
  std::size_t i = 0;
  const auto at = [&t](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
  while (i < t.size()) {
    const std::size_t n =
        std::min(static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(t).substr(i, 1))), t.size() - i);
    const std::string_view ch = std::string_view(t).substr(i, n);
    const char c = ch[0];
    if (n == 1 && isDigit(c)) break;  // left in the text
    i += n;
    if (n == 1 && c == '.') {
      if (i >= t.size() || isDigit(at(i))) sCaption += ' ';
      break;
    }
    if (n == 1 && c == ' ') {
      if (isCapitalAscii(at(i))) continue;
      break;
    }
    if (n == 1 && c == '/') {
      if (isCapitalAscii(at(i))) {
        sCaption += "  ";
        continue;
      }
      if (i < t.size() && isDigit(at(i))) bSlashBeforeDigit = true;
      break;
    }
    charObject_.setUtf8Char(ch);
    if ((n == 1 && isCapitalAscii(c)) || charObject_.Utf8CharCategory() == "Lu") {
      sCaption += charObject_.Utf8CharNorm();
      continue;
    }
    break;
  }
  sText.erase(0, i);
}

void Utf8MarcRecordClass::TakeNumbersFromFront(std::string& sText, std::string& sNumbers, bool bWideColumns,
                                               bool bEndMark, std::string& sDigits) {
  sNumbers.clear();
  sDigits.clear();
  std::size_t width = bWideColumns ? 5 : 4;
  const std::string& t = sText;
  const auto closeNumber = [&] {
    if (!sNumbers.empty()) sNumbers += ' ';
    if (sDigits.size() >= width)
      sNumbers += sDigits.substr(sDigits.size() - width);
    else
      sNumbers.append(width - sDigits.size(), ' ').append(sDigits);
  };
  const auto octetsAt = [this, &t](std::size_t k) {
    return std::min(static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(t).substr(k, 1))),
                    t.size() - k);
  };
  const auto isCapitalAt = [&](std::size_t k) {
    charObject_.setUtf8Char(std::string_view(t).substr(k, octetsAt(k)));
    return charObject_.Utf8CharCategory() == "Lu";
  };

  std::size_t i = 0;
  bool stopped = false;
  while (i < t.size() && !stopped) {
    const std::size_t n = octetsAt(i);
    const char c = t[i];
    i += n;
    if (n == 1 && isDigit(c)) {
      sDigits += c;
    } else if (n == 1 && c == ' ') {
    } else if (n == 1 && c == '-') {
      closeNumber();
      sDigits.clear();
      width = 5;
    } else if (n == 1 && c == '.') {
      closeNumber();
      sDigits.clear();
      if (i < t.size() && t[i] == ' ') {
        if (i + 1 >= t.size()) {
          ++i;  // a final blank is dropped
        } else if (isDigit(t[i + 1])) {
          ++i;
        } else {
          if (isCapitalAt(i + 1) && !sNumbers.empty()) sNumbers.insert(0, " ");
          stopped = true;
        }
      } else {
        width = 5;
      }
    } else if (n == 1 && c == '/') {
      closeNumber();
      sDigits.clear();
      if (i >= t.size()) {
        sNumbers += ' ';
      } else if (t[i] == ' ' && i + 1 < t.size() && isCapitalAt(i + 1)) {
        sNumbers.insert(0, " ");
        stopped = true;
      } else {
        width = 5;
      }
    } else {
      closeNumber();
      i -= n;  // put back
      stopped = true;
    }
  }
  if (!stopped && !sDigits.empty()) {
    closeNumber();
    if (bEndMark) sNumbers.insert(0, " ");
  }
  sText.erase(0, i);
}
