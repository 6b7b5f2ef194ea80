#include "corrlib/correction_kept_fields.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "corrlib/correction_receiver2.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"

namespace {

constexpr char kFieldEnd = '\x1e';
constexpr char kRecordEnd = '\x1d';
constexpr char kKeptDelimiter = '\x1f';

// Digits of s as a number; -1 when s holds anything else.
long keptDigits(std::string_view s) {
  long n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return s.empty() ? -1 : n;
}

// The field's text as the record object writes it (indicators and terminator left out); false
// when the object does not write the entry.
bool writtenText(const Utf8MarcRecordClass::FldEntry& f, std::string& out) {
  out.clear();
  if (f.Deleted || f.Tag.size() != 3) return false;
  if (f.IsControl) {
    if (f.FirstSfd < 0) return false;
    out = f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text;
    return !out.empty();
  }
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) return false;
    const Utf8MarcRecordClass::SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted) {
      out += kKeptDelimiter;
      out += s.Code;
      out += s.Text;
    }
    i = s.NextSfd;
  }
  return !out.empty();
}

bool asLoaded(const CorrectionRequestState::LoadedField& noted, const Utf8MarcRecordClass::FldEntry& f,
              const std::string& text) {
  return noted.Tag == f.Tag && noted.Indicators == f.Indicators && noted.Text == text;
}

// A data field of three digits that holds no subfield (the record object does not write it).
bool emptyDataField(const Utf8MarcRecordClass::FldEntry& f) {
  if (f.Deleted || f.IsControl || f.Tag.size() != 3 || (f.Tag[0] == '0' && f.Tag[1] == '0')) return false;
  for (std::int16_t i = f.FirstSfd; i >= 0 && i <= f.SfdHigh;) {
    const Utf8MarcRecordClass::SfdEntry& sf = f.Subfields[static_cast<std::size_t>(i)];
    if (!sf.Deleted) return false;
    i = sf.NextSfd;
  }
  return true;
}

// An empty field still as it was loaded.
bool emptyAsLoaded(const CorrectionRequestState::LoadedField& noted, const Utf8MarcRecordClass::FldEntry& f) {
  return noted.Empty && emptyDataField(f) && noted.Tag == f.Tag && noted.Indicators == f.Indicators;
}

// Log entries for loaded fields that the request changed or removed and that no entry names,
// in the order of the entries. An entry names one field: first by its old tag and a text that
// the field's loaded text holds (the engines log a heading without its $6); an entry left over
// then names a field of its old tag that is left over (a field logged with its rewritten text).
void logUnlistedChanges(const std::vector<Utf8MarcRecordClass::FldEntry>& entries) {
  CorrectionRequestState& s = CorrectionReceiver2::State();
  const std::int16_t logged = s.Log.Count();
  std::vector<bool> used(static_cast<std::size_t>(logged), false);
  std::vector<std::size_t> changed;
  std::string text;
  for (std::size_t e = 0; e < s.LoadedFields.size() && e < entries.size(); ++e) {
    const CorrectionRequestState::LoadedField& noted = s.LoadedFields[e];
    if (noted.Tag.empty() || emptyAsLoaded(noted, entries[e]) ||
        (writtenText(entries[e], text) && asLoaded(noted, entries[e], text)))
      continue;
    bool listed = false;
    for (std::int16_t k = 0; k < logged && !listed; ++k) {
      const CorrectionLogEntry& entry = s.Log[k];
      listed = !used[static_cast<std::size_t>(k)] && entry.OldTag == noted.Tag && !entry.OldField.empty() &&
               noted.Text.find(entry.OldField) != std::string::npos;
      if (listed) used[static_cast<std::size_t>(k)] = true;
    }
    if (!listed) changed.push_back(e);
  }
  for (const std::size_t e : changed) {
    const CorrectionRequestState::LoadedField& noted = s.LoadedFields[e];
    bool listed = false;
    for (std::int16_t k = 0; k < logged && !listed; ++k) {
      listed = !used[static_cast<std::size_t>(k)] && s.Log[k].OldTag == noted.Tag;
      if (listed) used[static_cast<std::size_t>(k)] = true;
    }
    if (listed) continue;
    if (writtenText(entries[e], text))
      CorrectionReceiver2::AppendLogEntry(noted.Tag, noted.Indicators, noted.Text, entries[e].Tag,
                                          entries[e].Indicators, text);
    else
      CorrectionReceiver2::AppendLogEntry(noted.Tag, noted.Indicators, noted.Text, "...", "..",
                                          "<entire field removed>");
  }
}

}  // namespace

namespace CorrectionKeptFields {

void NoteLoadedRecord(const Utf8MarcRecordClass& record) {
  // The entries and their strings are overwritten, not made anew: their room serves the next
  // record.
  CorrectionRequestState& s = CorrectionReceiver2::State();
  s.LoadedRecord.clear();
  const std::string& in = record.MarcRecordIn();
  const long base = in.size() >= 24 ? keptDigits(std::string_view(in).substr(12, 5)) : -1;
  s.LoadedFieldsKept = base > 0 && record.CharacterSetIn() == record.CharacterSetOut();
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  s.LoadedFields.resize(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const Utf8MarcRecordClass::FldEntry& f = entries[e];
    CorrectionRequestState::LoadedField& noted = s.LoadedFields[e];
    noted.Start = noted.Length = 0;
    noted.Tag.clear();
    noted.Empty = false;
    const bool empty = s.LoadedFieldsKept && emptyDataField(f);
    if (!empty && !writtenText(f, noted.Text)) continue;
    if (empty) noted.Text.clear();
    noted.Tag = f.Tag;
    noted.Indicators = f.Indicators;
    if (!s.LoadedFieldsKept) continue;
    const std::string_view entry = f.DirectoryEntry;
    const long length = entry.size() == 12 ? keptDigits(entry.substr(3, 4)) : -1;
    const long start = entry.size() == 12 ? keptDigits(entry.substr(7, 5)) : -1;
    if (length < (empty ? 1 : 2) || start < 0) {
      if (empty) noted.Tag.clear();
      continue;
    }
    const auto at = static_cast<std::size_t>(base + start);
    const auto octets = static_cast<std::size_t>(length);
    // Only a field that stands whole in the string, with its terminator and none before it.
    if (at + octets > in.size() || in[at + octets - 1] != kFieldEnd) {
      if (empty) noted.Tag.clear();
      continue;
    }
    const std::string_view original = std::string_view(in).substr(at, octets - 1);
    if (original.find(kFieldEnd) != std::string_view::npos || original.find(kRecordEnd) != std::string_view::npos) {
      if (empty) noted.Tag.clear();
      continue;
    }
    noted.Start = at;
    noted.Length = octets - 1;
    noted.Empty = empty;
  }
  if (s.LoadedFieldsKept) s.LoadedRecord = in;
}

std::string RecordOut(Utf8MarcRecordClass& record) {
  std::string out = record.MarcRecordOut();
  const std::vector<Utf8MarcRecordClass::FldEntry>& entries = record.FieldEntries();
  logUnlistedChanges(entries);
  CorrectionRequestState& s = CorrectionReceiver2::State();
  if (!s.LoadedFieldsKept || out.size() < 24 || record.CharacterSetIn() != record.CharacterSetOut()) return out;
  const long outBase = keptDigits(std::string_view(out).substr(12, 5));
  if (outBase < 25) return out;

  // The written fields in list order are the entries of the written directory in its order.
  // A field still as loaded takes its octets as they came in; the others as written.
  struct Piece {
    std::size_t Entry;       // the field entry
    bool Untouched;          // still as loaded, with its octets as they came in
    std::size_t At, Length;  // its octets in `out` (Untouched: in the loaded record)
  };
  std::vector<Piece> pieces;
  std::string text;
  bool kept = false;
  std::size_t next = 24;  // the next entry of the written directory
  const auto count = static_cast<std::int16_t>(entries.size());
  std::size_t steps = 0;
  for (std::int16_t i = record.FldFirst(); i >= 0 && i < count && steps++ <= entries.size();) {
    const Utf8MarcRecordClass::FldEntry& f = entries[static_cast<std::size_t>(i)];
    const auto e = static_cast<std::size_t>(i);
    i = f.NextFld;
    if (!writtenText(f, text)) {
      // An empty field the record object leaves out goes back as it came.
      if (e < s.LoadedFields.size() && emptyAsLoaded(s.LoadedFields[e], f)) {
        pieces.push_back({e, true, s.LoadedFields[e].Start, s.LoadedFields[e].Length});
        kept = true;
      }
      continue;
    }
    if (next + 12 > static_cast<std::size_t>(outBase) || out.compare(next, 3, f.Tag) != 0) return out;
    const std::string_view written = std::string_view(out).substr(next, 12);
    next += 12;
    const long length = keptDigits(written.substr(3, 4));
    const long start = keptDigits(written.substr(7, 5));
    if (length < 1 || start < 0 || static_cast<std::size_t>(outBase + start + length) > out.size()) return out;
    const auto at = static_cast<std::size_t>(outBase + start);
    const CorrectionRequestState::LoadedField* noted = e < s.LoadedFields.size() ? &s.LoadedFields[e] : nullptr;
    if (noted != nullptr && noted->Length > 0 && asLoaded(*noted, f, text)) {
      pieces.push_back({e, true, noted->Start, noted->Length});
      kept = kept || noted->Length + 1 != static_cast<std::size_t>(length) ||
             out.compare(at, noted->Length, s.LoadedRecord, noted->Start, noted->Length) != 0;
    } else {
      pieces.push_back({e, false, at, static_cast<std::size_t>(length)});
    }
  }
  if (next != static_cast<std::size_t>(outBase) - 1) return out;

  // Loaded fields, untouched or rewritten, keep the order they came in. An added field stays
  // after the loaded field it follows in the written order (not after an 880 unless it is one:
  // the 880s come last).
  const auto loaded = [&](const Piece& p) {
    return p.Entry < s.LoadedFields.size() && !s.LoadedFields[p.Entry].Tag.empty();
  };
  const auto is880 = [&](const Piece& p) { return entries[p.Entry].Tag == "880"; };
  std::vector<Piece> ordered;
  std::vector<std::vector<Piece>> after(entries.size());
  std::vector<Piece> placed;
  const Piece* anchor = nullptr;
  const Piece* anchorOther = nullptr;  // the last loaded field that is not an 880
  for (const Piece& p : pieces) {
    if (loaded(p)) {
      placed.push_back(p);
      anchor = &p;
      if (!is880(p)) anchorOther = &p;
      continue;
    }
    const Piece* at = is880(p) ? anchor : anchorOther;
    if (at == nullptr) ordered.push_back(p);
    else after[at->Entry].push_back(p);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Piece& a, const Piece& b) { return a.Entry < b.Entry; });
  for (const Piece& u : placed) {
    ordered.push_back(u);
    ordered.insert(ordered.end(), after[u.Entry].begin(), after[u.Entry].end());
  }
  for (std::size_t i = 0; i < ordered.size() && !kept; ++i) kept = ordered[i].Entry != pieces[i].Entry;
  pieces = std::move(ordered);
  if (!kept) return out;

  std::string directory;
  std::string data;
  for (const Piece& p : pieces) {
    const std::size_t at = data.size();
    if (p.Untouched) {
      data.append(s.LoadedRecord, p.At, p.Length);
      data += kFieldEnd;
    } else {
      data.append(out, p.At, p.Length);
    }
    char entry[13];
    std::snprintf(entry, sizeof entry, "%.3s%04zu%05zu", entries[p.Entry].Tag.c_str(), (data.size() - at) % 10000,
                  at % 100000);
    directory.append(entry, 12);
  }
  const std::size_t base = 24 + directory.size() + 1;
  const std::size_t total = base + data.size() + 1;
  if (total > 99999)
    platform::raise(platform::comErrorNumber(1001), "MarcClass",
                    "Record is longer than 99999 octets and cannot be written");
  std::string result(out, 0, 24);
  char number[6];
  std::snprintf(number, sizeof number, "%05zu", total);
  result.replace(0, 5, number, 5);
  std::snprintf(number, sizeof number, "%05zu", base);
  result.replace(12, 5, number, 5);
  result += directory;
  result += kFieldEnd;
  result += data;
  result += kRecordEnd;
  return result;
}

}  // namespace CorrectionKeptFields
