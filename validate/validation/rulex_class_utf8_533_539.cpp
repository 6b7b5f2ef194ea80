// $7 of 533 and the 539 field: fixed-length data tested against the code lists of the
// bibliographic 008.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

// One piece of the 15 characters: where it stands (from 1), which 008 element and start it is
// tested against, and the 539 subfield that supplies it.
struct Piece533 {
  // Start counts from 1 within the 15-character form, and length is how many characters the piece
  // takes; the seven lengths add up to 15.
  std::int16_t start, length;
  int element;  // 0 "BDFMPSU", 1 "S", 2 "B"
  std::int16_t dataStart;
  char subfield;
};

// Their order matches the order of the position pointers in Find533Positions and
// ValidateMarc533ControlSubfield, so entry i fills and reads position i. Frequency (start 13)
// comes before regularity (start 14), so the frequency is stored before regularity is tested
// against it.
constexpr Piece533 kPieces[] = {{1, 1, 0, 7, 'a'},   {2, 4, 0, 8, 'b'},   {6, 4, 0, 12, 'c'}, {10, 3, 0, 16, 'd'},
                                {13, 1, 1, 19, 'e'}, {14, 1, 1, 20, 'f'}, {15, 1, 2, 24, 'g'}};
constexpr std::int16_t kFrequencyStart = 13, kRegularityStart = 14;

std::string twoDigits(int n) {
  // Padding with two zeros and keeping the last two characters gives two digits: 7 gives "007" and
  // so "07"; 123 keeps only "23".
  const std::string s = "00" + std::to_string(n);
  return s.substr(s.size() - 2);
}

using rulex::contains;

// Four characters (fewer past a short value's end) of "0123456789u"; four blanks pass.
bool readsAsDate(const std::string& value, std::size_t count) {
  // Only the exact four-blank value passes outright. A shorter value has only its own characters
  // tested, so an empty value passes too.
  if (value == "    ") return true;
  for (std::size_t i = 0; i < count && i < value.size(); ++i)
    if (!contains("0123456789u", std::string_view(&value[i], 1))) return false;
  return true;
}

}  // namespace

// Zeroing every 533 element and position makes the next Find533Positions rebuild them from the tag
// table.
void RulexClassUtf8::ForgetControlSubfieldLists() {
  for (std::string& list : m_aAuthority4xxWCodes) list.clear();
  m_sAuthority7xxWCodes.clear();
  m_sBibliographic7xx7Codes.clear();
  m_sLeaderTypeCodes.clear();
  m_sLeaderLevelCodes.clear();
  m_i533CommonElement = m_i533SerialElement = m_i533BooksElement = 0;
  m_i533TypeOfDatePosition = m_i533Date1Position = m_i533Date2Position = m_i533PlacePosition = 0;
  m_i533FrequencyPosition = m_i533RegularityPosition = m_i533FormOfItemPosition = 0;
}

bool RulexClassUtf8::Find533Positions() {
  std::int16_t* positions[] = {&m_i533TypeOfDatePosition, &m_i533Date1Position,     &m_i533Date2Position,
                               &m_i533PlacePosition,      &m_i533FrequencyPosition, &m_i533RegularityPosition,
                               &m_i533FormOfItemPosition};
  std::int16_t* elements[] = {&m_i533CommonElement, &m_i533SerialElement, &m_i533BooksElement};
  bool complete = true;
  // The cache counts as built only when all three elements and all seven positions are nonzero.
  // Otherwise everything is cleared and found again, so a failed search is retried on the next
  // call.
  for (std::int16_t* e : elements) complete = complete && *e != 0;
  for (std::int16_t* p : positions) complete = complete && *p != 0;
  if (complete) return true;

  for (std::int16_t* e : elements) *e = 0;
  for (std::int16_t* p : positions) *p = 0;
  const ConfigTags& b = gblsConfigBTags;
  const TagRange range = b.FfdPointer[3];
  // The loop runs only when the range starts at 1 or above and ends above 0. If two 008 entries
  // share a selector, the later one wins.
  for (std::int16_t e = range.First; range.Last != 0 && e >= 1 && e <= range.Last; ++e) {
    const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
    if (element.Tag != "008") continue;
    if (element.Selector == "BDFMPSU") m_i533CommonElement = e;
    else if (element.Selector == "S") m_i533SerialElement = e;
    else if (element.Selector == "B") m_i533BooksElement = e;
  }
  // The newer layout has no common entry: the books entry holds the positions common to all.
  if (m_i533CommonElement == 0) m_i533CommonElement = m_i533BooksElement;
  for (std::size_t i = 0; i < std::size(kPieces); ++i) {
    const Piece533& piece = kPieces[i];
    const std::int16_t e = *elements[piece.element];
    if (e == 0) return false;
    const FfdEntry& element = b.Ffd[static_cast<std::size_t>(e)];
    // For the common and serial elements the last data entry with the matching start is kept; for
    // the books element the first one is kept.
    for (std::int16_t d = 1; d <= element.DataCount; ++d) {
      if (element.Data[static_cast<std::size_t>(d)].Start != piece.dataStart) continue;
      *positions[i] = d;
      if (piece.element == 2) break;  // the books element gives its first, the others their last
    }
    // If any piece has no matching data entry, the search fails. Positions found so far stay set
    // but are rebuilt on the next call.
    if (*positions[i] == 0) return false;
  }
  return true;
}

std::int16_t RulexClassUtf8::ValidateMarc533ControlSubfield(const std::string&, const std::string& code,
                                                            const std::string& subfieldText, const std::string&) {
  // When the positions can't be found, the debug line and message box are shown only once, and
  // nothing is tested.
  if (!Find533Positions()) {
    if (!m_b533CannotRunSaid) {
      m_b533CannotRunSaid = true;
      const std::string text =
          "533 $7 and 539 are not tested: the bibliographic tag table lacks an 008 position they are tested against";
      WriteDebugLine(text);
      platform::MsgBox(text, platform::kOkOnly, "Rulex");
    }
    return 0;
  }
  const std::int16_t* positions[] = {&m_i533TypeOfDatePosition, &m_i533Date1Position,     &m_i533Date2Position,
                                     &m_i533PlacePosition,      &m_i533FrequencyPosition, &m_i533RegularityPosition,
                                     &m_i533FormOfItemPosition};
  const std::int16_t elements[] = {m_i533CommonElement, m_i533SerialElement, m_i533BooksElement};
  for (std::size_t i = 0; i < std::size(kPieces); ++i)
    ValidateMarcFixedLengthValue(subfieldText, kPieces[i].start, kPieces[i].length, elements[kPieces[i].element],
                                 *positions[i], code == "9");
  return 0;
}

void RulexClassUtf8::ValidateMarcFixedLengthValue(const std::string& text, std::int16_t start, std::int16_t length,
                                                  std::int16_t element, std::int16_t position, bool form539) {
  const auto from = static_cast<std::size_t>(start - 1);
  // A start past the end of the text gives an empty value; a value near the end may be shorter
  // than its length.
  const std::string value = from < text.size() ? text.substr(from, static_cast<std::size_t>(length)) : std::string();
  // The frequency is kept so that the regularity piece, tested next, can see it.
  if (start == kFrequencyStart) m_s533Frequency = value;
  const ConfigTags& b = gblsConfigBTags;
  const FfdValue& data = b.Ffd[static_cast<std::size_t>(element)].Data[static_cast<std::size_t>(position)];
  const std::string& codes = data.Codes;
  const std::string tag = "533";
  auto report = [&](const std::string& word, const std::string& named, const std::string& year) {
    ReportFixedLengthValue(word, named, year, start, length, tag, form539);
  };
  // The dated entries of an obsolete code, each reported with its own year.
  auto obsoleteDated = [&](const std::string& code, const std::string& named) {
    if (!ReportObsolete_) return;
    // The key is "008", the data's start and length as two digits each, then the code: start 6,
    // length 1, code "s" gives "0080601s".
    const std::string key = "008" + twoDigits(data.Start) + twoDigits(data.Length) + code;
    for (std::int16_t j = data.ObsoleteFrom; j >= 1 && j <= data.ObsoleteTo; ++j) {
      const ObsoleteEntry& o = b.Obsolete[static_cast<std::size_t>(j)];
      if (o.Key == key && contains(o.Formats, m_sMarcRecordFormat) && IsObsoleteReportable(o.Date))
        report("Obsolete", named, o.Date);
    }
  };
  auto byMark = [&](char mark, const std::string& code, const std::string& named) {
    if (mark == '+') obsoleteDated(code, named);
    else if (mark == '^' && ReportObsolete_) report("Obsolete", named, "");
  };
  switch (data.Kind) {
    case 1: {
      const std::size_t found = codes.find(value);
      if (found == std::string::npos) {
        // A frequency of "n" is not in the code list. In a record that isn't a serial it is passed
        // over. In a serial it is reported, and the frequency becomes "?" so that a blank
        // regularity is then reported too.
        if (start == kFrequencyStart && value == "n") {
          if (!m_oMarcRecord.SerialBibliographicRecord("")) break;
          m_s533Frequency = "?";
        } else if (start == kRegularityStart && value == " " && m_s533Frequency == "n") {
          break;
        }
        report("Undefined", value, "");
        break;
      }
      // In the code list, the character after a code may be a mark: "+" leads to the dated
      // obsolete entries, and "^" reports the code as obsolete with no year.
      const std::size_t mark = found + value.size();
      byMark(mark < codes.size() ? codes[mark] : '\0', value, value);
      break;
    }
    case 2:
      for (char c : value) {
        const std::size_t found = codes.find(c);
        if (found == std::string::npos) {
          report("Undefined", std::string(1, c), "");
          continue;
        }
        // Each character is looked up alone, but messages name the whole value.
        byMark(found + 1 < codes.size() ? codes[found + 1] : '\0', std::string(1, c), value);
      }
      break;
    case 5:
      if (!readsAsDate(value, 4)) report("Undefined", value, "");
      break;
    case 6: {
      // When the third and fourth characters are blank, only the first two are tested: "19  "
      // tests "19".
      const bool shortDate = value.size() >= 4 && value[2] == ' ' && value[3] == ' ';
      if (!readsAsDate(value, shortDate ? 2 : 4)) report("Undefined", value, "");
      break;
    }
    default:
      break;
  }
}

void RulexClassUtf8::ReportFixedLengthValue(const std::string& word, const std::string& value,
                                            const std::string& year, std::int16_t start, std::int16_t length,
                                            const std::string& tag, bool form539) {
  std::string text = word + " value (" + value;
  if (form539) {
    for (const Piece533& piece : kPieces)
      if (piece.start == start) text += std::string(") in 539/") + piece.subfield;
  } else if (length < 2) {
    // Positions are shown counting from 0: start 2 with length 4 shows "533/1-4", and start 1 with
    // length 1 shows "533/0".
    text += ") at " + tag + "/" + std::to_string(start - 1);
  } else {
    text += ") in " + tag + "/" + std::to_string(start - 1) + "-" + std::to_string(start + length - 2);
  }
  // The year is added only when obsolete codes are not all being reported regardless of date.
  if (!year.empty() && !m_bAllObsoleteInForce && !ReportAllObsolete_) {
    text += " for records created after " + year;
    if (IncludeDateOfCreationInObsoleteMessages_) text += " (this item created " + m_sYearOfEntry + ")";
  }
  ReportInternalError(1, tag, static_cast<std::int16_t>(start - 1), length, text);
}

void RulexClassUtf8::ValidateMarc539Field(const std::string& fieldText) {
  // FldTestFirst moves the field cursor, so the cursor is saved and restored around it. A record
  // without an 001 field is not tested.
  const std::int16_t saved = m_oMarcRecord.FldPointer();
  const bool has001 = m_oMarcRecord.FldTestFirst("001");
  m_oMarcRecord.setFldPointer(saved);
  if (!has001) return;
  std::string form(15, ' ');
  for (const Piece533& piece : kPieces) {
    std::string value;
    if (m_oMarcRecord.ExtractSubfield(fieldText, std::string(1, piece.subfield), value, 1) == 0) continue;
    // A value longer than its piece is cut to fit, and a shorter one leaves blanks after it. For
    // example, $b "19" fills positions 2 to 5 with "19  ".
    const std::size_t n = std::min(value.size(), static_cast<std::size_t>(piece.length));
    form.replace(static_cast<std::size_t>(piece.start - 1), n, value, 0, n);
  }
  ValidateMarcControlSubfield("533", "9", form, "");
}
