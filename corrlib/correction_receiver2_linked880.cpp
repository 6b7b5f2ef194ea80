// Linked 880 fields: finding the partner, deleting it with renumbering, indicators, tag and
// changes carried over.
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "corrlib/correction_engine.h"
#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "platform/runtime.h"

namespace CorrectionReceiver2 {
namespace {


// Restores the record's field and subfield cursors when it goes out of scope.
class CursorKeeper {
 public:
  // Both cursors are taken at construction, and each function below makes one before findPartner
  // moves them. The caller's field and subfield position therefore comes back on every return
  // path, early returns included.
  explicit CursorKeeper(Utf8MarcRecordClass& r) : record_(r), field_(r.FldPointer()), subfield_(r.SfdPointer()) {}
  ~CursorKeeper() {
    record_.setFldPointer(field_);
    // The subfield cursor is set back only when a field was current, since with no field there is
    // no subfield to point at.
    if (field_ >= 0) record_.setSfdPointer(subfield_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Utf8MarcRecordClass& record_;
  std::int16_t field_;
  std::int16_t subfield_;
};

// The occurrence number of a $6 text: after its first four characters, trimmed, up to "/",
// from its leading digits; 0 when there is none or no int holds it.
int occurrenceOf(const std::string& six) {
  const std::string rest = platform::Trim(CorrectionText::from(six, 4));
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') break;
    // The bound is checked before the multiply, so n * 10 + digit never passes INT_MAX. For
    // example, "880-03/(N" gives the rest "03/(N", which reads as 3.
    if (n > (INT_MAX - (c - '0')) / 10) return 0;  // no int holds it: read as no number
    n = n * 10 + (c - '0');
  }
  return n;
}

// A number below 10 gets a leading zero: 3 gives "03", and 12 stays "12". Wider numbers are left
// at full length.
std::string twoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// The current field's first $6 text, or "" (the subfield cursor moves).
std::string firstSix(Utf8MarcRecordClass& record) {
  // Only the first $6 is read. A field holding more than one is linked by the first.
  return record.SfdFindFirst("6", "") ? record.SfdText() : std::string();
}

// Index of the current field's partner, or -1; moves the cursors.
std::int16_t findPartner(Utf8MarcRecordClass& record, int* occurrence = nullptr) {
  if (record.FldPointer() < 0) return -1;
  const std::string tag = record.FldTag();
  const std::string six = firstSix(record);
  // Only a field whose first $6 begins "880-" has a partner here. An 880 itself, whose $6 starts
  // with the linked field's tag, returns -1.
  if (six.compare(0, 4, "880-") != 0) return -1;
  const int n = occurrenceOf(six);
  if (occurrence) *occurrence = n;
  // The partner is the first 880 whose $6 starts with this tag and a hyphen and has the same
  // occurrence number. For example, a 245 with "880-02" matches an 880 with "245-02". With n of 0,
  // an 880 whose $6 holds no number also matches.
  const std::string link = tag + "-";
  if (!record.FldMoveTop()) return -1;
  while (record.FldMoveNext(true)) {
    if (record.FldTag() != "880") continue;
    const std::string partnerSix = firstSix(record);
    if (partnerSix.compare(0, 4, link) == 0 && occurrenceOf(partnerSix) == n) return record.FldPointer();
  }
  return -1;
}

using CorrectionText::joined;
using CorrectionText::Subfield;
using CorrectionText::subfieldsOf;

bool isBibliographic(const std::string& f) {
  return f == "B" || f == "D" || f == "F" || f == "M" || f == "P" || f == "S" || f == "U";
}

}  // namespace

bool DeleteLinked880() {
  Utf8MarcRecordClass& record = RecordObject();
  CursorKeeper keep(record);
  int n = 0;
  const std::int16_t partner = findPartner(record, &n);
  if (partner < 0) return false;
  record.setFldPointer(partner);
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.FldDelete();
  // Every field, 880 or not, whose first $6 number is above the deleted pair's n is renumbered one
  // lower, so 01, 02, 03 with 02 deleted leaves 01, 02. The first four characters and any "/..."
  // suffix are kept. The field linked to the deleted 880 keeps number n.
  if (record.FldMoveTop()) {
    while (record.FldMoveNext(true)) {
      if (!record.SfdFindFirst("6", "")) continue;
      const std::string six = record.SfdText();
      const std::string rest = CorrectionText::from(six, 4);
      const std::size_t slash = rest.find('/');
      const std::string suffix = slash == std::string::npos ? std::string() : rest.substr(slash);
      const int number = occurrenceOf(six);
      if (number > n) {
        CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
        record.setSfdText(six.substr(0, 4) + twoDigits(number - 1) + suffix);
      }
    }
  }
  return true;
}

void SetLinked880Indicators(const std::string& indicators) {
  Utf8MarcRecordClass& record = RecordObject();
  CursorKeeper keep(record);
  const std::string tag = record.FldPointer() >= 0 ? record.FldTag() : std::string();
  const std::int16_t partner = findPartner(record);
  if (partner < 0) return;
  record.setFldPointer(partner);
  const std::string own = record.FldInd();
  // Two blanks are appended so the one-character substrings never run past a short or empty
  // argument.
  const std::string given = indicators + "  ";
  std::string result = indicators;
  // Outside the formats isBibliographic accepts, the 880 takes the given indicators exactly as
  // passed.
  if (isBibliographic(record.MarcRecordFormat())) {
    const std::string first = given.substr(0, 1), second = given.substr(1, 1);
    const std::string ownFirst = CorrectionText::at(own + "  ", 0), ownSecond = CorrectionText::at(own + "  ", 1);
    // Tags compare as strings, so "600" to "655" covers the three-digit tags in that span. 630 is
    // tested first because it would otherwise fall into that branch and take the given first
    // indicator.
    if (tag == "630") result = ownFirst + "4";
    else if (tag >= "600" && tag <= "655") result = first + "4";
    else if (tag == "240" || tag == "242" || tag == "243" || tag == "245" || tag == "440" || tag == "830")
      // The 880 keeps its own nonfiling count; one it has not (a 490's blank) takes the field's.
      result = first + (ownSecond >= "0" && ownSecond <= "9" ? ownSecond : second);
    else if (tag == "130" || tag == "730" || tag == "740") result = ownFirst + second;
    else result = first + second;
  }
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.setFldInd(result);
}

bool SetLinked880Tag(const std::string& tag) {
  Utf8MarcRecordClass& record = RecordObject();
  CursorKeeper keep(record);
  const std::int16_t partner = findPartner(record);
  if (partner < 0) return false;
  record.setFldPointer(partner);
  const std::string six = firstSix(record);
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  // The new tag replaces the first three characters of the 880's $6, and the rest is kept:
  // "245-02" with tag "246" becomes "246-02".
  record.setSfdText(tag + CorrectionText::from(six, 3));
  return true;
}

void CarryChangeToLinked880(std::string& oldText) {
  Utf8MarcRecordClass& record = RecordObject();
  CursorKeeper keep(record);
  std::string tag, indicators, newText;
  record.FldLoadInfo(tag, indicators, newText);
  const std::int16_t partner = findPartner(record);
  if (partner < 0) return;
  record.setFldPointer(partner);
  std::string partnerText = record.FldText();

  // The split-off codes depend on the tag. For a 610 with first indicator "1", the list is "vxyz",
  // then "adn", then "klf".
  std::string codes = CorrectionText::startsWith(tag, "6") ? "vxyz" : "";
  const std::string kind = CorrectionText::tagTail(tag);
  if (kind == "00") codes += "d";
  else if (kind == "10" || kind == "11") codes += std::string(CorrectionText::at(indicators, 0) == "1" ? "a" : "") + "dn";
  codes += "klf";

  std::string newRest = newText, newCodes, newKey;
  std::string oldRest = oldText, oldCodes, oldKey;
  std::string partnerRest = partnerText, partnerCodes, partnerKey;
  SplitOffListedSubfields(newRest, codes, newCodes, newKey);
  SplitOffListedSubfields(oldRest, codes, oldCodes, oldKey);
  SplitOffListedSubfields(partnerRest, codes, partnerCodes, partnerKey);
  // The change is carried only when it lies wholly in the listed subfields. That means the same
  // removed codes in the old and new text, a different leading key, the same remaining text, and
  // the partner holding the same codes. Otherwise LinkedFieldMissing is set and the partner stays
  // as it is.
  const bool carry = !newCodes.empty() && newCodes == oldCodes && newKey != oldKey && newRest == oldRest &&
                     partnerCodes == newCodes;
  if (!carry) {
    State().LinkedFieldMissing = true;
    return;
  }
  // The k-th listed subfield after the first $a of the field goes to the k-th of the partner.
  const auto listedAfterFirstA = [&codes](std::vector<Subfield>& subfields) {
    // The subfields up to and including the first $a are skipped. The pointers point into the
    // vector, so it must not grow or shrink while they are used.
    std::vector<Subfield*> listed;
    bool afterA = false;
    for (Subfield& s : subfields) {
      if (!afterA) {
        afterA = s.Code == 'a';
        continue;
      }
      if (codes.find(s.Code) != std::string::npos) listed.push_back(&s);
    }
    return listed;
  };
  std::vector<Subfield> fieldSubfields = subfieldsOf(newText);
  std::vector<Subfield> partnerSubfields = subfieldsOf(partnerText);
  const std::vector<Subfield*> from = listedAfterFirstA(fieldSubfields);
  const std::vector<Subfield*> to = listedAfterFirstA(partnerSubfields);
  // Texts are copied pairwise and codes stay the partner's. Surplus listed subfields on either
  // side are left unchanged.
  for (std::size_t k = 0; k < from.size() && k < to.size(); ++k) to[k]->Text = from[k]->Text;
  const std::string rebuilt = joined(partnerSubfields);
  // The partner is noted and rewritten only when its text actually differs.
  if (rebuilt != partnerText) {
    CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
    record.setFldText(rebuilt);
  }
}

}  // namespace CorrectionReceiver2

namespace CorrectionEngine {

void DeleteFieldWithPartner() {
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  if (record.SfdFindFirst("6", "") && !CorrectionReceiver2::DeleteLinked880())
    CorrectionReceiver2::State().LinkedFieldMissing = true;
  CorrectionReceiver2::NoteFieldEdited(record.FldPointer());
  record.FldDelete();
}

}  // namespace CorrectionEngine
