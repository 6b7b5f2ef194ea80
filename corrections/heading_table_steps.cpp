// The group heading tables' steps: subdivisions moved after the place, places moved after a
// subdivision, place headings, code changes and the period rules.
#include "corrections/heading_table_steps.h"

#include <vector>

#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace name_tables::steps {
namespace {

// Turns a one-character subfield code into the string form that the record object's subfield calls
// take.
std::string code(char c) { return std::string(1, c); }

// A negative subfield pointer means no subfield is current; LiveOrdinal and MoveToLiveOrdinal use
// -1 for that state.
bool hasCurrentSubfield(const Utf8MarcRecordClass& r) { return r.SfdPointer() >= 0; }

// The next subfield that is not marked deleted; false (cursor unchanged) when there is none.
bool moveNextLive(Utf8MarcRecordClass& r) {
  const std::int16_t from = r.SfdPointer();
  while (r.SfdMoveNext())
    if (!r.SfdDeleted()) return true;
  // The forward walk met only deleted subfields or none, so the saved position is put back and the
  // caller stays where it was.
  r.setSfdPointer(from);
  return false;
}

// Probes forward with moveNextLive and then restores the position, so subfields marked deleted
// after the current one do not stop it counting as last.
bool isLastLive(Utf8MarcRecordClass& r) {
  const std::int16_t at = r.SfdPointer();
  const bool more = moveNextLive(r);
  r.setSfdPointer(at);
  return !more;
}

// Takes the texts of every $z in field order, deleting each.
std::vector<std::string> takePlaces(Utf8MarcRecordClass& r) {
  std::string joined;
  bool any = false;
  // Each pass searches again from the first subfield; the loop ends only when SfdFindFirst finds
  // no $z.
  while (r.SfdFindFirst("z", "")) {
    // The separator goes before every text but the first: $z England and $z Bath give
    // "England//Bath", which is split below into two places. A single empty $z leaves joined
    // empty, so no place comes back.
    if (any) joined += "//";
    joined += r.SfdText();
    any = true;
    r.SfdDelete();
  }
  std::vector<std::string> places;
  // Joined with "//" and taken apart again: a $z holding "//" comes back as two.
  std::string head;
  while (any && !joined.empty()) {
    UtliMiscNonUtf8::SplitAtSeparator(joined, head, "//");
    places.push_back(head);
  }
  return places;
}

void insertPlacesAfter(Utf8MarcRecordClass& r, const std::vector<std::string>& places) {
  // Inserts the places in the order takePlaces returned them, each after whatever subfield is
  // current when it goes in.
  for (const std::string& place : places) r.SfdInsertAfter("z", place);
}

// Tests the trimmed normalized text, so row texts are written in that form. Mode 1 with "17" fits
// " 1760 1789 ", mode 2 tests containment, and any other mode needs equality.
bool matches(const std::string& norm, std::string_view text, std::int16_t mode) {
  const std::string n = platform::Trim(norm);
  switch (mode) {
    case 1:
      return n.starts_with(text);
    case 2:
      return n.find(text) != std::string::npos;
    default:
      return n == text;
  }
}

}  // namespace

// Counts the live subfields before the current one, which gives a position that survives a store
// that drops deleted subfields. With $a, a deleted $x and a current $z the answer is 1, and after
// the store MoveToLiveOrdinal(1) lands on the $z again.
int LiveOrdinal(Utf8MarcRecordClass& r) {
  const std::int16_t at = r.SfdPointer();
  if (at < 0) return -1;
  int ordinal = 0;
  for (bool more = r.SfdMoveFirst(); more && r.SfdPointer() != at; more = r.SfdMoveNext())
    if (!r.SfdDeleted()) ++ordinal;
  r.setSfdPointer(at);
  return ordinal;
}

// Walks the live subfields and stops on the one at the ordinal. A negative ordinal, an empty field
// or too few live subfields leave no subfield current.
void MoveToLiveOrdinal(Utf8MarcRecordClass& r, int ordinal) {
  if (ordinal < 0) {
    r.setSfdPointer(-1);
    return;
  }
  int seen = 0;
  for (bool more = r.SfdMoveFirst() && hasCurrentSubfield(r); more; more = r.SfdMoveNext())
    if (!r.SfdDeleted() && seen++ == ordinal) return;
  r.setSfdPointer(-1);
}

// "Creeds" becomes "Creeds." and "Bath (England)" stays as it is. Unlike CloseLastSubfield, a
// final "]" is not spared.
std::string ClosedWithPeriod(std::string text) {
  if (!text.empty() && text.back() != ')' && text.back() != '.' && text.back() != '-') text += '.';
  return text;
}

void ClosePeriod(Utf8MarcRecordClass& r) {
  // The text store drops subfields marked deleted, so it runs inside KeepingCurrent to stay on the
  // same live subfield.
  if (hasCurrentSubfield(r)) KeepingCurrent(r, [&] { r.setSfdText(ClosedWithPeriod(r.SfdText())); });
}

// Acts only on the last live subfield and tests only for a final ".": "Stamp Act (1765)" becomes
// "Stamp Act (1765).", where ClosedWithPeriod would leave it.
void PeriodIfLast(Utf8MarcRecordClass& r) {
  if (!hasCurrentSubfield(r) || !isLastLive(r)) return;
  const std::string text = r.SfdText();
  if (text.empty() || text.back() != '.') KeepingCurrent(r, [&] { r.setSfdText(text + "."); });
}

// Removes exactly one period: "etc.." becomes "etc.".
void DropFinalPeriod(Utf8MarcRecordClass& r) {
  const std::string text = r.SfdText();
  if (hasCurrentSubfield(r) && !text.empty() && text.back() == '.')
    KeepingCurrent(r, [&] { r.setSfdText(text.substr(0, text.size() - 1)); });
}

// Answers true with no change when the field has no subfield of the given code. The moved text
// gets its period before it is re-inserted.
bool MoveAfterPlace(Utf8MarcRecordClass& r, char c) {
  if (!r.SfdTestFirst("z")) return false;
  if (!r.SfdFindFirst(code(c), "")) return true;
  const std::string moved = ClosedWithPeriod(r.SfdText());
  r.SfdDelete();
  // The place anchor: the first $z, or the $z right after it.
  r.SfdFindFirst("z", "");
  const std::int16_t first = r.SfdPointer();
  // moveNextLive stays on the first $z when nothing live follows, and a neighbour that is not a $z
  // sends the cursor back to it. $a Baptists $v Creeds $z England $z Bath becomes $a Baptists $z
  // England $z Bath $v Creeds., but a third $z would follow the moved subfield.
  if (!moveNextLive(r) || r.SfdCode() != "z") r.setSfdPointer(first);
  r.SfdInsertAfter(code(c), moved);
  return true;
}

// Only the first $z moves, with its text unchanged: $a Clergy $x Office $z England becomes $a
// Clergy $z England $x Office.
bool PlaceAfterMainHeading(Utf8MarcRecordClass& r) {
  if (!r.SfdTestFirst("z") || !r.SfdTestFirst("a")) return false;
  r.SfdFindFirst("z", "");
  const std::string place = r.SfdText();
  r.SfdDelete();
  r.SfdFindFirst("a", "");
  r.SfdInsertAfter("z", place);
  return true;
}

// $a X $z England $x Taxation. becomes $a X $x Taxation $z England; the places are taken before
// the $x is found.
bool PlacesAfterTopical(Utf8MarcRecordClass& r) {
  if (!r.SfdTestFirst("x")) return false;
  const std::vector<std::string> places = takePlaces(r);
  r.SfdFindFirst("x", "");
  DropFinalPeriod(r);
  insertPlacesAfter(r, places);
  return true;
}

bool PlacesAfterForm(Utf8MarcRecordClass& r) {
  if (!r.SfdTestFirst("v")) return false;
  const std::vector<std::string> places = takePlaces(r);
  r.SfdFindFirst("v", "");
  // When the $v is the last live subfield, it loses one final period and the places follow it;
  // otherwise they follow the subfield after the $v.
  if (!moveNextLive(r)) {
    r.SfdFindFirst("v", "");
    DropFinalPeriod(r);
  }
  insertPlacesAfter(r, places);
  // With no places, the first subfield becomes current, so the period goes on only in a field with
  // one live subfield. With places, it goes on whatever subfield the inserts left current, if that
  // one is last.
  if (places.empty()) r.SfdMoveFirst();
  if (isLastLive(r)) ClosePeriod(r);
  return true;
}

int DropPlaces(Utf8MarcRecordClass& r) {
  int deleted = 0;
  while (r.SfdFindFirst("z", "")) {
    r.SfdDelete();
    ++deleted;
  }
  return deleted;
}

void DropPlacesAndClose(Utf8MarcRecordClass& r) {
  DropPlaces(r);
  if (!r.SfdMoveFirst()) return;
  const std::int16_t first = r.SfdPointer();
  // A deleted first subfield starts the search for the last live subfield with no candidate.
  std::int16_t last = r.SfdDeleted() ? -1 : first;
  while (r.SfdMoveNext())
    if (!r.SfdDeleted()) last = r.SfdPointer();
  // $a Charity $z England is left as $a Charity with no period, while $a Diaries $z England $x
  // History ends with $x History.
  if (last < 0 || last == first) return;
  r.setSfdPointer(last);
  ClosePeriod(r);
}

bool GeographicHeading(Utf8MarcRecordClass& r, char c, std::string_view text) {
  if (!r.SfdTestFirst("z")) return false;
  // The record as it was goes to the clipboard, as octets.
  platform::Clipboard& clipboard = platform::clipboard();
  clipboard.clear();
  clipboard.setText(r.MarcRecordOut());
  // Only the first $a is deleted. The recode below stores the field, which drops that $a, and
  // KeepingCurrent keeps the former $z current across the store.
  r.setFldTag("651");
  r.setFldInd(" 0");
  if (r.SfdFindFirst("a", "")) r.SfdDelete();
  r.SfdFindFirst("z", "");
  KeepingCurrent(r, [&] { r.setSfdCode("a"); });
  DropFinalPeriod(r);
  // The new subfield follows the new heading and comes before any further $z: 650 $a Commerce $z
  // England. $z Bath becomes 651 $a England $x Commerce $z Bath.
  r.SfdInsertAfter(code(c), std::string(text));
  PeriodIfLast(r);
  return true;
}

bool PlaceTest(Utf8MarcRecordClass& r, std::string_view place) {
  // Anything but an exact match of the trimmed first $a, as "GREAT BRITAIN", answers false with no
  // change.
  if (!r.SfdFindFirst("a", "") || platform::Trim(r.SfdNorm()) != place) return false;
  const bool body = r.SfdTestFirst("b") || r.SfdTestFirst("t");
  // Both stores run inside one KeepingCurrent, so the $a stays current.
  KeepingCurrent(r, [&] {
    r.setFldTag(body ? "610" : "651");
    r.setFldInd(body ? "10" : " 0");
  });
  return true;
}

bool RecodeFirstWhere(Utf8MarcRecordClass& r, const Step& s) {
  bool found = false;
  // With firstOnly, a fitting subfield of the code after the first one is never reached.
  if (s.code) {
    const std::string codes = code(s.code);
    bool more = r.SfdFindFirst(codes, "");
    // found keeps the result of the last test, so running out of subfields answers false.
    while (more && !(found = matches(r.SfdNorm(), s.text, s.n)))
      more = !s.firstOnly && r.SfdFindNext(codes, "");
  } else {
    bool more = r.SfdMoveFirst() && hasCurrentSubfield(r);
    while (more && !(found = !r.SfdDeleted() && matches(r.SfdNorm(), s.text, s.n))) more = r.SfdMoveNext();
  }
  if (!found) return false;
  // A $z whose normalized text begins "17" becomes $y when text2 is "y" under mode 1.
  if (s.text2.empty()) r.SfdDelete();
  else KeepingCurrent(r, [&] { r.setSfdCode(std::string(s.text2)); });
  return true;
}

bool PlaceRow(Utf8MarcRecordClass& r, const Step& s) {
  r.SfdMoveFirst();
  // A match means that the field is itself the place heading; otherwise the $z branch below
  // handles the place as a subdivision.
  const std::string first = platform::Trim(r.SfdNorm());
  const bool isMain = s.equals ? first == s.text : first.find(s.text) != std::string::npos;
  if (isMain) {
    if (s.retag) {
      r.setFldTag("651");
      r.setFldInd(" 0");
    }
    if (s.rebuild) {
      // Rebuilding leaves a single $a and drops every other subfield; the other path replaces only
      // the first subfield's text.
      r.setFldText(r.MarcDelimiter() + "a" + TextForRecord(r, s.text2));
    } else {
      r.SfdMoveFirst();
      KeepingCurrent(r, [&] { r.setSfdText(TextForRecord(r, s.text2)); });
    }
    return true;
  }
  // The place as a subdivision: its $z subfields give way to the larger place and the place.
  if (!r.SfdFindFirst("z", "")) return false;
  // The subfield before the first $z becomes the anchor for the larger place. With none, the
  // larger place goes in before the first $z's position, now deleted.
  const bool before = r.SfdMovePrev();
  const std::int16_t anchor = before ? r.SfdPointer() : -1;
  std::int16_t firstZ = -1;
  if (r.SfdFindFirst("z", "")) firstZ = r.SfdPointer();
  DropPlaces(r);
  r.setSfdPointer(anchor >= 0 ? anchor : firstZ);
  if (anchor >= 0) r.SfdInsertAfter("z", TextForRecord(r, s.text3));
  else r.SfdInsertBefore("z", TextForRecord(r, s.text3));
  if (!s.text4.empty()) r.SfdInsertAfter("z", TextForRecord(r, s.text4));
  return true;
}

void DuplicateFieldAfter(Utf8MarcRecordClass& r, const Step& s) {
  // Without a current field there is nothing to follow: the record's insert would add the field
  // in tag order.
  if (r.FldPointer() < 0 || r.FldPointer() >= r.FldCount()) return;
  // The first position is always skipped, deleted or not, because text2 takes its place as $a.
  std::string rest;
  bool first = true;
  for (bool more = r.SfdMoveFirst() && hasCurrentSubfield(r); more; more = r.SfdMoveNext()) {
    if (!first && !r.SfdDeleted()) rest += r.MarcDelimiter() + r.SfdCode() + r.SfdText();
    first = false;
  }
  // "650 0" gives tag "650" and indicators " 0", so $a Latitude $z Europe is followed by 650 " 0"
  // $a Longitude $z Europe.
  r.FldInsertAfter(std::string(s.text.substr(0, 3)), std::string(s.text.substr(3, 2)),
                   r.MarcDelimiter() + "a" + TextForRecord(r, s.text2) + rest);
}

}  // namespace name_tables::steps
