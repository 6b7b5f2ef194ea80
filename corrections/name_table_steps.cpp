// The step vocabulary of the name tables: guards, branches, edits and moves on the run's record
// object, whose current field is the heading's field.
#include <string_view>

#include "corrections/heading_table_steps.h"
#include "corrections/name_heading_tables.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace name_tables {
namespace {

// A substring test, not a word test: OUSE also matches inside HOUSE. A from past the end finds
// nothing.
bool contains(std::string_view text, std::string_view word, std::size_t from = 0) {
  return text.size() >= from && text.find(word, from) != std::string_view::npos;
}

// A negative subfield pointer means no subfield is current; FindNext sets -1 when it misses, so
// later guards and inserts see that.
bool hasCurrentSubfield(const Utf8MarcRecordClass& r) { return r.SfdPointer() >= 0; }

std::string code(char c) { return std::string(1, c); }

// A row's working state: the kept subfield text and the remembered field word.
struct RowState {
  // Current subfield text saved by KeepText, empty when none was current; used by IfKeptTextEmpty,
  // the {kept} inserts and the companion field's $z.
  std::string kept;
  // Set by RememberWordInField so that IfRememberedWord can test the field as it was before a
  // later SetField replaced it.
  bool remembered = false;
};

// Only the first $t is used: when its stored or normalized text starts with s.text, the text from
// 1-based byte s.n onward replaces it, optionally trimmed. For example, The Rivals with s.text THE
// and n 5 gives Rivals.
void dropLeadingArticle(Utf8MarcRecordClass& r, const Step& s) {
  if (!r.SfdFindFirst("t", "")) return;
  const std::string stored = r.SfdText();
  const std::string tested = s.testStoredText ? stored : r.SfdNorm();
  if (tested.compare(0, s.text.size(), s.text) != 0) return;
  std::string rest = stored.size() >= static_cast<std::size_t>(s.n) ? stored.substr(static_cast<std::size_t>(s.n - 1)) : "";
  if (s.trim) rest = platform::Trim(rest);
  r.setSfdText(r.UCaseFirstWord(rest, false));
}

// Every field from the top whose tag fits s.text is tested, the heading included, and deleted when
// its normalized text holds s.text2; the field pointer is not put back.
void deleteOtherFields(Utf8MarcRecordClass& r, const Step& s) {
  r.FldMoveTop();
  const std::string tags(s.text);
  while (r.FldFindNext(tags, ""))
    if (contains(r.FldNorm(), s.text2)) r.FldDelete();
}

// s.text holds the tag and then two indicators, so 650 0 gives tag 650 and indicators blank-0.
// After the record-wide search the pointer goes back to the heading, so the new field follows it,
// and the kept $z is added before the pointer returns to the heading.
void addCompanionField(Utf8MarcRecordClass& r, const Step& s, const RowState& state) {
  const std::int16_t heading = r.FldPointer();
  // No heading field to follow: the record's insert would add the field in tag order.
  if (heading < 0 || heading >= r.FldCount()) return;
  const std::string tag(s.text.substr(0, 3));
  bool found = false;
  r.FldMoveTop();
  while (!found && r.FldFindNext(tag, "")) found = contains(r.FldNorm(), s.text2);
  r.setFldPointer(heading);
  if (!found) {
    r.FldInsertAfter(tag, std::string(s.text.substr(3, 2)), r.MarcDelimiter() + "a" + TextForRecord(r, s.text3));
    if (!state.kept.empty()) r.SfdAdd("z", state.kept);
    r.setFldPointer(heading);
  }
  r.SfdMoveFirst();
}

// The outcome of a test step: whether it passed.
bool testPasses(Utf8MarcRecordClass& r, const Step& s, const RowState& state) {
  switch (s.op) {
    case Op::RequireFirst:
      return r.SfdFindFirst(code(s.code), "");
    case Op::RequireNext:
      return hasCurrentSubfield(r) && r.SfdFindNext(code(s.code), "");
    case Op::RequireWordInSubfield:
    case Op::IfWordInSubfield:
      // With s.n above 1 the search starts at byte s.n-1 of the normalized text, so
      // requireWordFromSecond ignores a match at byte 0.
      return hasCurrentSubfield(r) && contains(r.SfdNorm(), s.text, s.n > 1 ? static_cast<std::size_t>(s.n - 1) : 0);
    case Op::RequireWordInStoredText:
      return hasCurrentSubfield(r) && contains(r.SfdText(), s.text);
    case Op::RequireWordInField:
    case Op::IfWordInField:
      return contains(r.FldNorm(), s.text);
    case Op::RequireSubfieldEqual:
      return hasCurrentSubfield(r) && platform::Trim(r.SfdNorm()) == s.text;
    case Op::RequireTag:
      return r.FldTag() == s.text;
    case Op::RequireTagOtherThan:
      return r.FldTag() != s.text;
    case Op::IfNoSubfield:
      return !r.SfdTestFirst(code(s.code));
    case Op::IfKeptTextEmpty:
      return state.kept.empty();
    case Op::IfRememberedWord:
      return state.remembered;
    case Op::IfFirstLetter: {
      const std::string text = r.SfdText();
      return hasCurrentSubfield(r) && !text.empty() && !s.text.empty() && text[0] == s.text[0];
    }
    case Op::IfFieldEquals:
      return platform::Trim(r.FldNorm()) == s.text;
    case Op::IfSubfieldEquals:
      return hasCurrentSubfield(r) && platform::Trim(r.SfdNorm()) == s.text;
    case Op::IfSubfieldBegins:
      return hasCurrentSubfield(r) && r.SfdNorm().starts_with(s.text);
    case Op::IfTag:
      return r.FldTag() == s.text;
    case Op::IfRecordContains:
      return contains(r.MarcRecordOut(), s.text);
    default:
      return true;
  }
}

// Both tests rely on the order of Op: every guard is declared up to and including
// RequireTagOtherThan, and the branches form the block from IfWordInSubfield to IfRecordContains,
// so a new Op must go into its matching block.
bool isGuard(Op op) { return op <= Op::RequireTagOtherThan; }
bool isBranch(Op op) { return op >= Op::IfWordInSubfield && op <= Op::IfRecordContains; }

}  // namespace

// {acute}, {cedilla} and {macron} take the next byte as their base: C{acute}evennes becomes C, e,
// mark, vennes in a UTF-8 record, and C, mark, e, vennes otherwise. {idotless} is replaced whole;
// any other brace, or a mark name with nothing after it, is copied byte by byte.
std::string TextForRecord(const Utf8MarcRecordClass& record, std::string_view text) {
  struct Mark {
    std::string_view name;
    std::string (Utf8MarcRecordClass::*get)() const;
  };
  static constexpr Mark kMarks[] = {{"{acute}", &Utf8MarcRecordClass::MarcAcute},
                                    {"{cedilla}", &Utf8MarcRecordClass::MarcCedilla},
                                    {"{macron}", &Utf8MarcRecordClass::MarcMacron}};
  const bool markFollows = record.IsUtf8();
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      out += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("{idotless}")) {
      out += record.MarcIDotless();
      i += 10;
      continue;
    }
    bool marked = false;
    for (const Mark& m : kMarks) {
      if (!rest.starts_with(m.name) || rest.size() <= m.name.size()) continue;
      const std::string mark = (record.*m.get)();
      const char base = rest[m.name.size()];
      if (markFollows) {
        out += base;
        out += mark;
      } else {
        out += mark;
        out += base;
      }
      i += m.name.size() + 1;
      marked = true;
      break;
    }
    if (!marked) out += text[i++];
  }
  return out;
}

// Answers 0 when the row does not apply, the caller's result when it ends normally, or a value
// chosen by a step. The loop's ++i follows each skip, so skip(n) and a failed branch pass over
// exactly n steps, and a skip past the end finishes the row with result.
std::int16_t RunRow(GroupRunContext& run, const Row& row, std::int16_t result) {
  Utf8MarcRecordClass& r = *run.runRecord;
  // An authority row retrieves and checks its record before anything is edited.
  for (const Step& s : row.steps)
    if (s.op == Op::ReplaceByAuthority && !LoadAuthorityHeading(run, std::string(s.text))) return 0;

  RowState state;
  bool edited = false;  // a subfield recoded or deleted by an earlier step
  const std::size_t count = row.steps.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Step& s = row.steps[i];
    if (isGuard(s.op)) {
      // A guard built with failGivesArgument ends the row with result and no later step runs:
      // GREAT OUSE RIVER keeps its text when the subfield lacks OUSE.
      if (!testPasses(r, s, state)) return s.failGivesArgument ? result : 0;
      continue;
    }
    if (isBranch(s.op)) {
      if (!testPasses(r, s, state)) i += static_cast<std::size_t>(s.skip);
      continue;
    }
    switch (s.op) {
      case Op::Skip:
        i += static_cast<std::size_t>(s.skip);
        break;
      case Op::EndWithZero:
        return 0;
      case Op::FindFirst:
        r.SfdFindFirst(code(s.code), "");
        break;
      case Op::FindNext:
        if (!hasCurrentSubfield(r) || !r.SfdFindNext(code(s.code), "")) r.setSfdPointer(-1);
        break;
      case Op::ScanForWord: {
        bool found = hasCurrentSubfield(r) && contains(r.SfdNorm(), s.text);
        while (!found && r.SfdMoveNext()) found = contains(r.SfdNorm(), s.text);
        // The search starts at the current subfield and moves forward; when no subfield holds the
        // word, the row ends with result.
        if (!found) return result;
        break;
      }
      case Op::MoveNext:
        r.SfdMoveNext();
        break;
      case Op::SetText:
        steps::KeepingCurrent(r, [&] { r.setSfdText(TextForRecord(r, s.text)); });
        break;
      case Op::CutText: {
        const std::string text = r.SfdText();
        // s.n is 1-based: n 6 on 1713 Mar. keeps Mar.; a start past the end empties the subfield.
        const std::size_t from = static_cast<std::size_t>(s.n - 1);
        if (hasCurrentSubfield(r))
          steps::KeepingCurrent(r, [&] { r.setSfdText(platform::Trim(from < text.size() ? text.substr(from) : "")); });
        break;
      }
      case Op::ReplaceFragment: {
        std::string text = r.SfdText();
        const std::size_t at = text.find(s.text);
        if (hasCurrentSubfield(r) && at != std::string::npos) {
          text.replace(at, s.text.size(), s.text2);
          steps::KeepingCurrent(r, [&] { r.setSfdText(text); });
        }
        break;
      }
      case Op::KeepText:
        state.kept = hasCurrentSubfield(r) ? r.SfdText() : std::string();
        break;
      case Op::RememberWordInField:
        state.remembered = contains(r.FldNorm(), s.text);
        break;
      case Op::SetField:
        // The whole field becomes one $a; making $a current lets the following inserts land after
        // it.
        r.setFldText(r.MarcDelimiter() + "a" + TextForRecord(r, s.text));
        r.SfdFindFirst("a", "");
        break;
      case Op::AddSubfield:
        r.SfdAdd(code(s.code), s.text == "{kept}" ? state.kept : TextForRecord(r, s.text));
        break;
      case Op::InsertAfter:
      case Op::InsertBefore: {
        // Without a current subfield nothing is inserted, so the field stays well-formed.
        if (!hasCurrentSubfield(r)) break;
        const std::string text = s.text == "{kept}" ? state.kept + std::string(s.text2) : TextForRecord(r, s.text);
        if (s.op == Op::InsertAfter) r.SfdInsertAfter(code(s.code), text);
        else r.SfdInsertBefore(code(s.code), text);
        break;
      }
      case Op::SetCode:
        steps::KeepingCurrent(r, [&] { r.setSfdCode(code(s.code)); });
        break;
      case Op::DeleteSubfield:
        r.SfdDelete();
        break;
      case Op::DeleteEvery:
        while (r.SfdFindFirst(code(s.code), "")) r.SfdDelete();
        break;
      case Op::DeleteEveryFurther:
        // The first subfield of the code is kept, and those found after it are deleted.
        if (r.SfdFindFirst(code(s.code), ""))
          while (r.SfdFindNext(code(s.code), "")) r.SfdDelete();
        break;
      case Op::DropLeadingArticle:
        dropLeadingArticle(r, s);
        break;
      case Op::SetTag:
        steps::KeepingCurrent(r, [&] { r.setFldTag(std::string(s.text)); });
        break;
      case Op::SetIndicators:
        steps::KeepingCurrent(r, [&] { r.setFldInd(std::string(s.text)); });
        break;
      case Op::DeleteField:
        r.FldDelete();
        break;
      case Op::DeleteOtherFields:
        deleteOtherFields(r, s);
        break;
      case Op::AddCompanionField:
        addCompanionField(r, s, state);
        break;
      case Op::ReplaceByAuthority:
        ApplyAuthorityHeading(run);
        break;
      case Op::DropSecondHistory:
        // The subdivision step ends the row with its own answer, so steps after it never run.
        return TamberMyCode::DropSecondHistorySubdivision(run, result);
      case Op::EndWith:
        return s.n;
      case Op::ClosePeriod:
        steps::ClosePeriod(r);
        break;
      case Op::PeriodIfLast:
        steps::PeriodIfLast(r);
        break;
      case Op::DropFinalPeriod:
        steps::DropFinalPeriod(r);
        break;
      case Op::MoveAfterPlace:
        // Without a place the row ends; a field that its earlier steps changed answers so.
        if (!steps::MoveAfterPlace(r, s.code)) return edited ? result : 0;
        break;
      case Op::PlaceAfterMainHeading:
        if (!steps::PlaceAfterMainHeading(r)) return 0;
        break;
      case Op::PlacesAfterTopical:
        if (!steps::PlacesAfterTopical(r)) return 0;
        break;
      case Op::PlacesAfterForm:
        if (!steps::PlacesAfterForm(r)) return 0;
        break;
      case Op::DropPlaces:
        // dropPlaces(true) stores 1, so a row that dropped no place answers 0; otherwise the row
        // goes on.
        if (steps::DropPlaces(r) == 0 && s.n == 1) return 0;
        break;
      case Op::DropPlacesAndClose:
        steps::DropPlacesAndClose(r);
        break;
      case Op::GeographicHeading:
        if (!steps::GeographicHeading(r, s.code, s.text)) return 0;
        break;
      case Op::PlaceTest:
        if (!steps::PlaceTest(r, s.text)) return 0;
        break;
      case Op::RecodeFirstWhere:
        // Here failGivesArgument does not end the row: a miss goes on to the next step, unlike a
        // guard.
        if (steps::RecodeFirstWhere(r, s)) edited = true;
        else if (!s.failGivesArgument) return 0;
        break;
      case Op::PlaceRow:
        if (!steps::PlaceRow(r, s)) return 0;
        break;
      case Op::DuplicateFieldAfter:
        steps::DuplicateFieldAfter(r, s);
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace name_tables
