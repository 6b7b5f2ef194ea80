// VerificationClassUtf8: the heading result table, its getters and the judgement of an entry.

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "verify/verification_class_utf8.h"
#include "verify/verification_lists.h"

namespace {

using verification_lists::contains;

bool containsAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// The code of the last subfield of a text with delimiters; "" when it has none.
std::string lastSubfieldCode(std::string_view text) {
  const std::size_t at = text.rfind('\x1F');
  return at == std::string_view::npos || at + 1 >= text.size() ? std::string() : std::string(1, text[at + 1]);
}

bool isCodeLetter(const std::string& set) { return set == "V" || set == "O" || set == "M" || set == "U"; }

}  // namespace

// ---- Table

HeadingEntry& AppendHeadingEntry(std::vector<HeadingEntry>& table, std::int16_t& last, std::int16_t& bound) {
  // The count (last + 1) is 16-bit too: past its largest value the table does not grow.
  if (last >= kHeadingTableLastIndex)
    platform::raise(platform::kOverflow, "Matchel", "Overflow: more than 32767 heading forms");
  ++last;
  if (bound == 0 || bound < last) {
    bound = static_cast<std::int16_t>(std::min<int>(bound + 5, kHeadingTableLastIndex));
    table.resize(static_cast<std::size_t>(bound) + 1);
  }
  HeadingEntry& entry = table[static_cast<std::size_t>(last)];
  entry = HeadingEntry();
  return entry;
}

HeadingEntry& VerificationClassUtf8::AddHeadingEntry() { return AppendHeadingEntry(headings_, headingLast_, headingBound_); }

const std::vector<std::int16_t>& VerificationClassUtf8::EarlierHeadingsWithKey(const std::string& key) {
  if (keyIndexedLast_ > headingLast_) ForgetHeadingKeyIndex();
  for (std::int16_t n = static_cast<std::int16_t>(keyIndexedLast_ + 1); n <= headingLast_; ++n) {
    const HeadingEntry& entry = headings_[static_cast<std::size_t>(n)];
    headingKeyIndex_[entry.SearchNormalized].push_back(n);
    if (entry.AlternateNormalized != entry.SearchNormalized) headingKeyIndex_[entry.AlternateNormalized].push_back(n);
  }
  keyIndexedLast_ = headingLast_;
  static const std::vector<std::int16_t> kNone;
  const auto found = headingKeyIndex_.find(key);
  return found == headingKeyIndex_.end() ? kNone : found->second;
}

void VerificationClassUtf8::ForgetHeadingKeyIndex() {
  headingKeyIndex_.clear();
  keyIndexedLast_ = -1;
}

void VerificationClassUtf8::ResetHeadingTable() {
  ForgetHeadingKeyIndex();
  headingLast_ = -1;
  headingBound_ = 0;
  headings_.clear();
  recordObject_.FldMoveTop();
}

const HeadingEntry& VerificationClassUtf8::CurrentHeading() const {
  if (headingIndex_ < 0 || headingIndex_ > headingLast_) platform::raiseSubscriptOutOfRange(kSource);
  return headings_[static_cast<std::size_t>(headingIndex_)];
}

void VerificationClassUtf8::setHeadingIndexChecked(std::int16_t v, std::string_view property) {
  if (v < 0 || v >= HeadingCount())
    platform::raise(platform::kInvalidPropertyValue, kReaderSource,
                    "Invalid value (" + std::to_string(v) + " for " + std::string(property) + " property");
  headingIndex_ = v;
}

void VerificationClassUtf8::setHeadingNumber(std::int16_t v) { setHeadingIndexChecked(v, "HeadingNumber"); }
void VerificationClassUtf8::setHeadingIndex(std::int16_t v) { setHeadingIndexChecked(v, "HeadingIndex"); }

// ---- Derived getters

std::string VerificationClassUtf8::HeadingNormalized() {
  const std::string delimiter = recordObject_.MarcDelimiter();
  std::string_view rest(CurrentHeading().SearchText);
  std::string result;
  for (;;) {
    const std::size_t at = rest.find(delimiter);
    result += recordObject_.NormString(std::string(rest.substr(0, at)), true);
    if (at == std::string_view::npos) return result;
    rest.remove_prefix(at + delimiter.size());
    const char code = rest.empty() ? '\0' : rest[0];
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.empty()) return result;
    result += code == 't' ? " ." : std::string_view("vxyz").find(code) != std::string_view::npos && code ? "--" : " ";
  }
}

std::string VerificationClassUtf8::HeadingAuthorityRecord() {
  const HeadingEntry& entry = CurrentHeading();
  std::string connectionSet;
  if (!connections_.empty()) connectionSet = connections_[static_cast<std::size_t>(connectionIndex_)].CharacterSet;
  if (characterSetOut_.empty() || !isCodeLetter(connectionSet) || connectionSet == characterSetOut_)
    return entry.AuthorityRecord;
  if (!conversionRecord_) conversionRecord_ = std::make_unique<Utf8MarcRecordClass>();
  conversionRecord_->setCharacterSetIn(connectionSet);
  conversionRecord_->setCharacterSetOut(characterSetOut_);
  conversionRecord_->setMarcRecordIn(entry.AuthorityRecord);
  return conversionRecord_->MarcRecordOut();
}

std::string VerificationClassUtf8::HeadingRelatedProblemText(std::int16_t Problem, bool LongForm) const {
  if (Problem <= 0) Problem = CurrentHeading().RelatedProblem;
  switch (Problem) {
    case 1:
      return LongForm ? "Title matches motion picture information in another record; X30 needed?"
                      : "Need 'motion picture' X30 in this record?";
    case 2:
      return LongForm ? "Motion picture heading matches title in another record; X30 needed?"
                      : "Need 'motion picture' X30 in other record(s)?";
    default:
      return "";
  }
}

// ---- Judgement

bool VerificationClassUtf8::HeadingProbablyOK() const {
  const HeadingEntry& e = CurrentHeading();
  const std::string& authority = e.AuthorityResults;
  const std::string& bibliographic = e.BibliographicResults;
  if (e.RelatedProblem > 0) return false;

  if (marcRecordFormat_ == "A") {
    const std::string code = authority != "0" ? authority : "0" + bibliographic;
    const char tagFirst = e.TagAdjusted.str()[0];
    if (code == "00" && (tagFirst == '1' || tagFirst == '4')) return true;
    return (code[0] == '+' || code[0] == '5') && !containsAny(code, "?!");
  }
  if (marcRecordFormat_ == "H") return true;

  std::string code;
  if (authority != "0") {
    std::string codes = e.AuthorityCodes;
    if (!e.AuthorityRecordNationalLevel && !codes.empty() && codes[0] >= 'a' && codes[0] <= 'z')
      codes[0] = static_cast<char>(codes[0] - 'a' + 'A');
    code = authority + codes;
  } else {
    if (bibliographic == "F") return false;
    if (bibliographic == "f") return true;
    code = "0" + bibliographic + e.BibliographicCodes;
  }
  if (contains(code, "@")) return false;

  const bool acceptedStart = code[0] == '+' || code[0] == '*' || code[0] == '.' ||
                             (e.Status == "5" && (code.rfind("00", 0) == 0 || code.rfind("0+", 0) == 0));
  if (acceptedStart) {
    const bool doubt = containsAny(code, "#T@") || (code.size() > 2 && code.find('A', 2) != std::string::npos);
    if (!doubt) return true;
    return contains(code, "f") && !containsAny(code, "'@!");
  }
  if (code[0] == 'o') return true;
  if (code[0] == 'f') return !contains(e.AuthorityCodes, "@");
  if (contains(code, "f") && !containsAny(code, "'!")) return true;

  if (headingIndex_ < HeadingCount() - 1) {
    const HeadingEntry& next = headings_[static_cast<std::size_t>(headingIndex_) + 1];
    if ((code.rfind("00", 0) == 0 || code.rfind("0+", 0) == 0) && e.TagAdjusted.str().substr(1) == "30" &&
        lastSubfieldCode(e.Raw) == "a" && next.TagAdjusted.str().substr(1) == "30" && lastSubfieldCode(next.Raw) == "d" &&
        next.AuthorityResults == "+")
      return true;
    if (e.Status == "4" && !e.Complete && next.Status == "4" && lastSubfieldCode(next.Raw) == "l" &&
        next.AuthorityResults == "+")
      return true;
  }
  return false;
}
