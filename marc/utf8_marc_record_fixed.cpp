// Leader, 008 and fixed-field values, format codes and the local institution codes.
#include <cstdio>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Blank form of a new 007 by the value being written.
std::string blank007(const std::string& v) {
  const std::string fill6(6, Utf8CharClass::MarcFill()[0]);
  const std::string fill2(2, Utf8CharClass::MarcFill()[0]);
  if (v == "a") return std::string(8, ' ');
  if (v == "c" || v == "s") return std::string(14, ' ');
  if (v == "d" || v == "k") return std::string(6, ' ');
  if (v == "f") return std::string(10, ' ');
  if (v == "g" || v == "v") return std::string(9, ' ');
  if (v == "h") return std::string(13, ' ');
  if (v == "m") return std::string(17, ' ') + fill6;
  if (v == "o" || v == "q" || v == "t" || v == "z") return std::string(2, ' ');
  if (v == "r") return std::string(9, ' ') + fill2;
  return std::string(14, ' ');
}

}  // namespace

void Utf8MarcRecordClass::setLeader(const std::string& value) {
  if (value.size() < 24) return;
  for (std::int16_t p : {5, 6, 7, 8, 9, 17, 18, 19}) ChangeLeaderValue(p, value.substr(static_cast<std::size_t>(p), 1));
  leader_ = value;
}

std::string Utf8MarcRecordClass::GetLeaderValue(std::int16_t position, std::int16_t length) const {
  if (leader_.empty() || position < 0 || length < 0 || position > 23 || position + length > 24) return {};
  // Only a string that failed the load leaves a leader shorter than 24.
  if (static_cast<std::size_t>(position + length) > leader_.size())
    platform::raise(platform::comErrorNumber(1010), "MarcClass",
                    "The leader is " + std::to_string(leader_.size()) + " octets long: no record is loaded");
  return leader_.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
}

void Utf8MarcRecordClass::ChangeLeaderValue(std::int16_t position, const std::string& value) {
  const std::size_t n = value.size();
  if (n == 0 || position < 0 || position > 23 || position + n > 24 || leader_.size() < 24) return;
  const auto p = static_cast<std::size_t>(position);
  if (p == 6 && leader_[6] != ' ') {
    constexpr std::string_view kBibliographic = "acdefgijkmoprt";
    constexpr std::string_view kHoldings = "uvxy";
    const char now = leader_[6];
    const char next = value[0];
    if (kBibliographic.find(now) != std::string_view::npos) {
      if (kBibliographic.find(next) == std::string_view::npos) return;
    } else if (kHoldings.find(now) != std::string_view::npos) {
      if (kHoldings.find(next) == std::string_view::npos) return;
    } else {
      return;
    }
  }
  const char before09 = leader_[9];
  leader_.replace(p, n, value);
  if (p == 9 && leader_[9] != before09) {
    if (leader_[9] == 'a') {
      setCharacterSetOut("U");
    } else {
      leader_[9] = ' ';
      setCharacterSetOut(characterSetOut8Bit_);
    }
  }
  if (p == 6 || p == 7) marcRecordFormat_ = SetFormatCode("");
}

std::string Utf8MarcRecordClass::Get008Value(std::int16_t position, std::int16_t length) const {
  if (fld008Index_ < 0 || position < 0 || length <= 0 || position + length > 40) return {};
  const FldEntry& f = fields_[static_cast<std::size_t>(fld008Index_)];
  if (f.FirstSfd < 0) return std::string(static_cast<std::size_t>(length), ' ');
  const std::string& text = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
  if (static_cast<std::size_t>(position) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
}

void Utf8MarcRecordClass::Change008Value(std::int16_t position, const std::string& value) {
  const std::size_t n = value.size();
  if (fld008Index_ < 0 || n == 0 || position < 0 || position > 39 || position + n > 40) return;
  FldEntry& f = fields_[static_cast<std::size_t>(fld008Index_)];
  // An 008 added without text has no text entry to write into.
  if (f.FirstSfd < 0) return;
  std::string& text = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
  const auto p = static_cast<std::size_t>(position);
  if (text.size() < p)
    text += value;
  else
    text.replace(p, n, value);
  f.Changed = true;
}

std::string Utf8MarcRecordClass::GetFixedField(std::int16_t position, std::int16_t length) const {
  if (!hasField() || position < 0 || length < 0) return {};
  const FldEntry& f = cur();
  if ((f.Tag != "006" && f.Tag != "007" && f.Tag != "008") || f.FirstSfd < 0) return {};
  const std::string& text = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
  if (static_cast<std::size_t>(position) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
}

void Utf8MarcRecordClass::ChangeFixedField(std::int16_t position, std::int16_t length, const std::string& value) {
  if (!hasField() || position < 0 || length < 1) return;
  FldEntry& f = cur();
  if (f.Tag != "006" && f.Tag != "007" && f.Tag != "008") return;
  // A fixed field added without text has no text entry to write into.
  if (f.FirstSfd < 0) return;
  std::string& text = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
  if (text.empty()) {
    if (f.Tag == "006") {
      text = std::string(18, ' ');
    } else if (f.Tag == "007") {
      text = blank007(value);
    } else {
      const std::string& fmt = marcRecordFormat_;
      const std::size_t blanks = fmt == "H" ? 26 : fmt == "Q" ? 9 : fmt == "W" ? 8 : 34;
      text = todayYymmdd() + std::string(blanks, ' ');
    }
  }
  const auto p = static_cast<std::size_t>(position);
  const auto n = static_cast<std::size_t>(length);
  if (text.size() < p + n) return;
  text.replace(p, n, value);
}

std::string Utf8MarcRecordClass::SetFormatCode(const std::string& s) const {
  char type = '\0';
  if (s.empty()) {
    if (leader_.size() > 6) type = leader_[6];
  } else if (s.size() < 24) {
    type = s[0];
  } else {
    type = s[6];
  }
  switch (type) {
    case 'a':
    case 't': return SerialBibliographicRecord(s) ? "S" : "B";
    case 'c': case 'd': case 'i': case 'j': return "M";
    case 'e': case 'f': return "P";
    case 'g': case 'k': case 'o': case 'r': return "F";
    case 'm': return "D";
    case 'b': case 'p': return "U";
    case 'u': case 'v': case 'x': case 'y': return "H";
    case 'z': return "A";
    case 'q': return "Q";
    case 'w': return "W";
    default: return "?";
  }
}

bool Utf8MarcRecordClass::SerialBibliographicRecord(const std::string& s) const {
  const std::string& src = s.empty() ? leader_ : s;
  char t06 = '\0';
  char t07 = '\0';
  if (!s.empty() && s.size() == 2) {
    t06 = s[0];
    t07 = s[1];
  } else if (src.size() >= 8) {
    t06 = src[6];
    t07 = src[7];
  } else {
    return false;
  }
  return t06 == 'a' && (t07 == 'b' || t07 == 'i' || t07 == 's');
}

void Utf8MarcRecordClass::setNuc(const std::string& value) {
  nuc_ = RemoveRepeatedCharacters(platform::Trim(value), " ");
  if (nuc_.empty()) {
    nucSearchText_.clear();
    return;
  }
  const std::string marker = std::string(1, kDelimiter) + "5";
  nucSearchText_ = marker;
  for (char c : value) nucSearchText_ += c == ' ' ? " " + marker : std::string(1, c);
}
