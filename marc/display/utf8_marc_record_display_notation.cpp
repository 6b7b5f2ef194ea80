// Subject-proposal notation and plain text of a field text. Both read single-byte text: 8-bit
// text as it is held, UTF-8 text after it is put into the Voyager set (characters of other
// scripts left out, combining marks before their base letter). Each byte 80-FF then has its form
// from a table with one column per reading (Voyager, ANSEL).
#include <array>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

constexpr int kVoyager = 0;
constexpr int kAnsel = 1;

// Forms of one byte 80-FF in the proposal notation; "" removes the byte. afterDigit, when not
// null, is the form when the byte before it is a digit.
struct ProposalRow {
  std::array<const char*, 2> form;
  std::array<const char*, 2> afterDigit;
};

#define SAME(f) {{f, f}, {nullptr, nullptr}}
#define TWO(v, a) {{v, a}, {nullptr, nullptr}}
constexpr std::array<ProposalRow, 128> kProposalBytes = {{
    // 80-8F
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    // 90-9F
    SAME("deg. "), SAME("l"), SAME("{(}p{)}"), SAME("\xA9"), SAME("#"), SAME("\xBF"), SAME("\xA1"), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    // A0-AF
    SAME("l"), SAME("{(}slash L{)}"), SAME("{(}slash O{)}"), SAME("{(}slash D{)}"),
    SAME("{(}Thorn{)}"), SAME("{(}AE{)}"), SAME("{(}OE{)}"),
    {{"{(}miagkii znak{)}", "{(}miagkii znak{)}"}, {"min. ", "min. "}},
    SAME("{(}dot center{)}"), SAME("flat"), SAME("{(}r{)}"), SAME("\xB1"),
    SAME("{(}O hook{)}"), SAME("{(}U hook{)}"), SAME("alif"), SAME("alpha "),
    // B0-BF
    SAME("{(}ayn{)}"), SAME("{(}slash l{)}"), SAME("{(}slash o{)}"), SAME("{(}slash d{)}"),
    SAME("{(}thorn{)}"), SAME("{(}ae{)}"), SAME("{(}oe{)}"),
    {{"{(}tvyerdi znak{)}", "{(}tvyerdi znak{)}"}, {"sec. ", "sec. "}},
    SAME("{(}undotted i{)}"), SAME(""), SAME("{(}eth{)}"), SAME(""),
    SAME("{(}o hook{)}"), SAME("{(}u hook{)}"), TWO("beta ", "l"), SAME(" gamma "),
    // C0-CF
    {{"0", "deg. "}, {"deg. ", nullptr}}, TWO("1", "l"), TWO("2", "{(}p{)}"), TWO("3", "\xA9"),
    TWO("4", "#"), TWO("5", "\xBF"), TWO("6", "\xA1"), TWO("7", ""),
    TWO("8", ""), TWO("9", ""), TWO("+", ""), TWO("-", ""),
    TWO("{(}", ""), TWO("{)}", ""), SAME(""), SAME(""),
    // D0-DF
    SAME("0"), SAME("1"), SAME("2"), SAME("3"), SAME("4"), SAME("5"), SAME("6"), SAME("7"),
    SAME("8"), SAME("9"), SAME("+"), SAME("-"), SAME("{(}"), SAME("{)}"), SAME(""), SAME(""),
    // E0-EF
    SAME(""), SAME("{(}grave{)}"), SAME("{(}acute{)}"), SAME("{(}circumflex{)}"),
    SAME("{(}tilde{)}"), SAME("{(}macron{)}"), SAME("{(}breve{)}"), SAME("{(}dot above{)}"),
    SAME("{(}umlaut{)}"), SAME("{(}hacek{)}"), SAME("deg"), SAME("{(}left ligature{)}"),
    SAME("{(}right ligature{)}"), SAME("{(}comma off{)}"), SAME("{(}double acute{)}"), SAME(""),
    // F0-FF
    SAME("{(}cedilla{)}"), SAME("{(}right hook{)}"), SAME("{(}dot below{)}"), SAME("{(}double dot below{)}"),
    SAME(""), SAME(""), SAME("_"), SAME("{(}left hook{)}"),
    SAME("{(}right cedilla{)}"), SAME(""), SAME("{(}double tilde 1{)}"), SAME("{(}double tilde 2{)}"),
    SAME(""), SAME(""), SAME(""), SAME(""),
}};
#undef SAME
#undef TWO

// Plain forms of one byte 80-FF, per reading; "" removes the byte.
using PlainRow = std::array<const char*, 2>;
#define SAME(f) {f, f}
#define TWO(v, a) {v, a}
constexpr std::array<PlainRow, 128> kPlainBytes = {{
    // 80-8F
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    // 90-9F
    SAME("deg. "), SAME("l"), SAME("(p)"), SAME("(c)"), SAME("#"), SAME("?"), SAME("!"), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    // A0-AF
    SAME("l"), SAME("L"), SAME("O"), SAME("D"), SAME("Th"), SAME("Ae"), SAME("Oe"), SAME("'"),
    SAME("."), SAME("flat"), SAME("(r)"), SAME("+/-"), SAME("O"), SAME("U"), SAME(" alif "), SAME(" alpha "),
    // B0-BF
    SAME(" ayn "), SAME("l"), SAME("o"), SAME("d"), SAME("th"), SAME("ae"), SAME("oe"), SAME("\""),
    SAME("i"), SAME(""), SAME("th"), SAME(""), SAME("o"), SAME("u"), TWO(" beta ", "l"), SAME(" gamma "),
    // C0-CF
    TWO("0", " deg. "), TWO("1", "l"), TWO("2", "(p)"), TWO("3", "(c)"), TWO("4", "#"), TWO("5", "?"),
    TWO("6", "!"), TWO("7", ""), TWO("8", ""), TWO("9", ""), TWO("+", ""), TWO("-", ""),
    TWO("(", ""), TWO(")", ""), SAME(""), SAME(""),
    // D0-DF
    SAME("0"), SAME("1"), SAME("2"), SAME("3"), SAME("4"), SAME("5"), SAME("6"), SAME("7"),
    SAME("8"), SAME("9"), SAME("+"), SAME("-"), SAME("("), SAME(")"), SAME(""), SAME(""),
    // E0-EF: diacritics
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    // F0-FF: diacritics
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
    SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""), SAME(""),
}};
#undef SAME
#undef TWO

// The final of the escape that returns to a set: 1 ASCII, 2 Greek symbols, 3 subscripts,
// 4 superscripts; 0 for any other set.
char escapeFinalOfSet(char set) {
  switch (set) {
    case '1': return 's';
    case '2': return 'g';
    case '3': return 'b';
    case '4': return 'p';
    default: return 0;
  }
}

bool isKeptSet(char set) { return std::string_view("1234sgbp").find(set) != std::string_view::npos; }

// Trimmed, runs of blanks single, and a leading "$a" dropped.
std::string finishNotation(const Utf8MarcRecordClass& record, const std::string& text) {
  std::string out = record.RemoveRepeatedCharacters(platform::Trim(text), " ");
  if (startsWith(out, "$a")) out = platform::Trim(std::string_view(out).substr(2));
  return out;
}

}  // namespace

int Utf8MarcRecordClass::DisplayByteReading() const {
  return (isUtf8_ || characterSetOut_ == "V") ? kVoyager : kAnsel;
}

// Built from the last character to the first: a kept character goes in front, with the marks
// queued since the last kept character in front of it, so each mark stands before its base.
std::string Utf8MarcRecordClass::Utf8TextInVoyagerBytes(std::string_view text) {
  combiningMarkQueue_.clear();
  std::array<bool, 256> isMark{};
  for (const std::string& m : tables_.Marc8MarksAbove)
    if (m.size() == 1) isMark[static_cast<unsigned char>(m[0])] = true;
  for (const std::string& m : tables_.Marc8MarksBelow)
    if (m.size() == 1) isMark[static_cast<unsigned char>(m[0])] = true;

  std::string reversed;  // the text built so far, last octet first
  reversed.reserve(text.size());
  const auto putInFront = [&reversed](std::string_view s) { reversed.append(s.rbegin(), s.rend()); };
  std::string marks;
  const auto flushMarksInFront = [&] {
    marks.clear();
    FlushCombiningCharactersBackwardInto(marks);
    putInFront(marks);
  };
  std::string setCode;
  std::string marc8;
  char rightSet = 0;  // set of the kept character to the right
  for (auto p = static_cast<std::int32_t>(text.size()); p >= 1;) {
    const std::int32_t q = Utf8CharClass::Utf8CharFindFirstOctet(text.substr(0, static_cast<std::size_t>(p)), p);
    const std::string_view ch = text.substr(static_cast<std::size_t>(q - 1), static_cast<std::size_t>(p - q + 1));
    p = q - 1;
    bool changed = false;
    bool error = false;
    Utf8CharClass::TranslateUtf82MarcOneCharacter("V", setCode, ch, marc8, changed, error);
    const char set = setCode.empty() ? '1' : setCode[0];
    if (!isKeptSet(set)) continue;
    if (set == '1' && marc8.size() == 1 && isMark[static_cast<unsigned char>(marc8[0])]) {
      QueueCombiningCharacter(marc8, tables_.CombiningClassTableMarc8);
      continue;
    }
    if (rightSet != 0 && set != rightSet && escapeFinalOfSet(rightSet) != 0) {
      reversed += escapeFinalOfSet(rightSet);
      reversed += Utf8CharClass::MarcEscape();
    }
    putInFront(marc8);
    rightSet = set;
    if (!combiningMarkQueue_.empty()) flushMarksInFront();
  }
  // Marks before the first kept character stay with this text.
  if (!combiningMarkQueue_.empty()) flushMarksInFront();
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string Utf8MarcRecordClass::Marc2SacoProposal(const std::string& sIn) {
  if (sIn.empty()) return {};
  std::string text = ReplaceCharacters(platform::Trim(AddSpacesAroundDelimiters(sIn)), MarcDelimiter(), "$", false);
  if (isUtf8_) text = Utf8TextInVoyagerBytes(text);
  const int reading = DisplayByteReading();
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '(') {
        out += "{(}";
      } else if (c == ')') {
        out += "{)}";
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    const ProposalRow& row = kProposalBytes[c - 0x80];
    const bool afterDigit = i > 0 && isDigit(text[i - 1]);
    const char* form = afterDigit && row.afterDigit[reading] ? row.afterDigit[reading] : row.form[reading];
    out += form;
  }
  return finishNotation(*this, out);
}

std::string Utf8MarcRecordClass::Marc2PlainText(const std::string& sIn) {
  if (sIn.empty()) return {};
  const std::string text = isUtf8_ ? Utf8TextInVoyagerBytes(sIn) : sIn;
  const int reading = DisplayByteReading();
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += kPlainBytes[c - 0x80][reading];
    }
  }
  return finishNotation(*this, out);
}
