#pragma once
// Read-only walks over a record's live fields in list order, as FldMoveTop and FldMoveNext(true)
// visit them, without the cursor's per-field work; the cursor state such a walk leaves; and exact
// shortcuts for TagCompare and SafeUCase where the text makes them plain.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marc/field_tags.h"
#include "marc/utf8_marc_record_class.h"
#include "validate/rules/rule_store.h"
#include "validate/rulex_internal.h"

namespace rules {

// A walk over the live fields. Next() gives the index of the next live field, -1 at the end;
// LastVisited() is the last index the cursor would have stood on (deleted fields included).
class LiveFieldWalk {
 public:
  explicit LiveFieldWalk(const Utf8MarcRecordClass& record) : fields_(record.FieldEntries()), first_(record.FldFirst()) {}

  std::int16_t Next() {
    // The step from the field given last is read now: a visit may have linked in another field.
    std::int16_t i = started_ ? (valid(current_) ? fields_[static_cast<std::size_t>(current_)].NextFld : -1) : first_;
    started_ = true;
    // An index below 0 or past the entries ends the walk.
    for (; valid(i); i = fields_[static_cast<std::size_t>(i)].NextFld) {
      lastVisited_ = i;
      if (!fields_[static_cast<std::size_t>(i)].Deleted) return current_ = i;
    }
    return current_ = -1;
  }

  std::int16_t LastVisited() const { return lastVisited_; }
  const Utf8MarcRecordClass::FldEntry& Field(std::int16_t i) const { return fields_[static_cast<std::size_t>(i)]; }

 private:
  bool valid(std::int16_t i) const { return i >= 0 && static_cast<std::size_t>(i) < fields_.size(); }

  const std::vector<Utf8MarcRecordClass::FldEntry>& fields_;
  std::int16_t first_;
  std::int16_t current_ = -1;
  std::int16_t lastVisited_ = -1;
  bool started_ = false;
};

// A walk over the live fields whose tag `select` takes, in the order a LiveFieldWalk visits them:
// a three-digit tag is looked up in the selection the test makes, another put to the test. The
// fields are read from an index of the record's fields when one is given, else by a
// LiveFieldWalk. LastVisited() is what the LiveFieldWalk's would be.
template <typename Select>
class SelectedFieldWalk {
 public:
  SelectedFieldWalk(const Utf8MarcRecordClass& record, const RecordFieldIndex* index, const TagSelection* selection,
                    Select select)
      : walk_(record), index_(index), selection_(selection), select_(std::move(select)),
        at_(index == nullptr ? nullptr : index->begin()) {}

  std::int16_t Next() {
    if (index_ == nullptr) {
      for (std::int16_t p = walk_.Next(); p >= 0; p = walk_.Next()) {
        const std::string& tag = walk_.Field(p).Tag;
        const int number = validation::tagNumber(tag);
        if (number >= 0 ? selection_->Takes(number) : select_(tag)) return p;
      }
      return -1;
    }
    for (const RecordFieldIndex::Entry* const end = index_->end(); at_ != end;) {
      const RecordFieldIndex::Entry& e = *at_++;
      if (e.Tag >= 0 ? selection_->Takes(e.Tag) : select_(walk_.Field(e.Index).Tag)) return lastVisited_ = e.Index;
    }
    lastVisited_ = index_->LastVisited();
    return -1;
  }

  std::int16_t LastVisited() const { return index_ == nullptr ? walk_.LastVisited() : lastVisited_; }
  const Utf8MarcRecordClass::FldEntry& Field(std::int16_t i) const { return walk_.Field(i); }

 private:
  LiveFieldWalk walk_;
  const RecordFieldIndex* index_;
  const TagSelection* selection_;
  Select select_;
  const RecordFieldIndex::Entry* at_;
  std::int16_t lastVisited_ = -1;
};

// A SelectedFieldWalk through the index when there is one, its selection kept under the kind and
// the text the test is made from (the test must follow from them alone).
template <typename Select>
SelectedFieldWalk<Select> SelectFields(const Utf8MarcRecordClass& record, const RecordFieldIndex* index,
                                       TagSelections& selections, TagSelections::Kind kind, std::string_view text,
                                       Select select) {
  const TagSelection& selection = selections.Of(kind, text, select);
  return SelectedFieldWalk<Select>(record, index, &selection, std::move(select));
}

// Leaves the cursor as a FldMoveTop / FldMoveNext(true) walk leaves it: stopped on the field at
// `stop`, or (stop -1) run off the end after standing on `lastVisited`.
inline void PlaceCursorAfterWalk(Utf8MarcRecordClass& record, std::int16_t lastVisited, std::int16_t stop) {
  record.FldMoveFirst(false);  // clears the armed flags as every move does
  if (stop >= 0) {
    record.setFldPointer(stop);
    return;
  }
  if (lastVisited >= 0) record.setFldPointer(lastVisited);
  record.setFldPointer(-1);
}

// Calls visit(index, tag) for each live field whose tag the list holds as a text ("*245*100*"),
// with the cursor on it, in the order the cursor walk reaches them; the cursor then ends as that
// walk ends. visit leaves the cursor on the field it was given. The tags are looked for through
// the positions kept for the list.
template <typename Visit>
void ForEachFieldOfTags(Utf8MarcRecordClass& record, std::string_view tagList, TagListPositions& positions,
                        Visit visit) {
  positions.Use(tagList);
  LiveFieldWalk walk(record);
  for (std::int16_t p = walk.Next(); p >= 0; p = walk.Next()) {
    if (positions.Find(walk.Field(p).Tag) == std::string_view::npos) continue;
    const std::string tag = walk.Field(p).Tag;
    PlaceCursorAfterWalk(record, walk.LastVisited(), p);
    visit(p, tag);
  }
  PlaceCursorAfterWalk(record, walk.LastVisited(), -1);
}

// Whether a find's tag list is taken as it is (digits and capitals only, no blanks), so that
// TagCompare with it matches as the finds match.
inline bool PlainTagList(std::string_view tags) {
  if (tags.empty()) return false;
  for (const char c : tags)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// TagCompare(entry, tag) for an entry PlainTagList accepts: an "X" on either side fits any
// character, and the tag must be as long as the entry; a tag of letters fits no entry of
// digits and X.
inline bool PlainTagFits(std::string_view entry, std::string_view tag) {
  if (marc_tags::letterTagOutsideBlock(entry, tag)) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    const char e = entry[i];
    if (e != 'X' && (i >= tag.size() || (tag[i] != e && tag[i] != 'X'))) return false;
  }
  return true;
}

// Octets SafeUCase gives back as they are, in every mode.
inline constexpr std::string_view kOwnCapitals = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.,:;()/";

// Whether SafeUCase gives the text back as it is (every octet one of kOwnCapitals).
inline bool OwnCapitals(std::string_view text) {
  for (const char c : text)
    if (kOwnCapitals.find(c) == std::string_view::npos) return false;
  return true;
}

// Whether a tag begins "00" (tag.compare(0, 2, "00") == 0, without its call).
inline bool BeginsZeroZero(std::string_view tag) { return tag.size() >= 2 && tag[0] == '0' && tag[1] == '0'; }

// The text of the last live subfield of the code in the field's text as FieldTextInto makes it
// (up to the next delimiter), into out: 1, or 0 when there is none; -1 where only the made text
// tells (a control field, a code not of one octet, a delimiter within a subfield's text, a
// subfield past the bound).
inline int LastSubfieldTextOf(const Utf8MarcRecordClass::FldEntry& f, char code, std::string_view& out) {
  if (f.IsControl || BeginsZeroZero(f.Tag)) return -1;
  int found = 0;
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh || static_cast<std::size_t>(i) >= f.Subfields.size()) return -1;
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    i = s.NextSfd;
    if (s.Deleted) continue;
    if (s.Code.size() != 1 || s.Text.find(rulex::kDelimiter) != std::string::npos) return -1;
    if (s.Code[0] != code) continue;
    out = s.Text;
    found = 1;
  }
  return found;
}

// The field's text as FldText gives it, into out.
inline void FieldTextInto(const Utf8MarcRecordClass::FldEntry& f, std::string& out) {
  out.clear();
  if (f.IsControl || BeginsZeroZero(f.Tag)) {
    if (f.FirstSfd >= 0) out = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
    return;
  }
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) {
      out.clear();
      return;
    }
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) {
      out += rulex::kDelimiter;
      out += s.Code;
      out += s.Text;
    }
    i = s.NextSfd;
  }
}

}  // namespace rules
