/*
 * Turns each selected line of the bibliographic results window into a correction request and
 * applies it to the bibliographic record named at the end of the window's caption.
 * SubmitCorrectionRequests checks the kind and caption, then CorrectionRequest::Run reads the
 * record and opens the group's change. For each selected line, Run refuses a reference that points
 * to several authorities, runs the group edit hooks and hands the line to Line. Line fills the
 * shared correction object through SubdivisionRequest or HeadingRequest and calls Apply. The
 * record text in record_ and the changed_ flag are the state every step shares, and WriteBack runs
 * last, writing only when changed_ is set; a RequestEnded thrown before it stops the run with
 * nothing written.
 */
#include "app/dorv_stuff_cleanup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_record.h"
#include "app/group_hooks.h"
#include "app/program_state.h"
#include "app/result_windows.h"
#include "corrections/correction_object.h"
#include "corrections/group_run_context.h"
#include "db/tolbiner_class7.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace DorvStuffCleanup {

namespace {

using Fendrix = fendrix::FendrixClassUtf8Interface;

// Separates subfields in headings and in the correction object's field texts; the character right
// after it is the subfield code, which SubdivisionRequest and SettleIndirectForms read.
constexpr char kRequestDelimiter = '\x1f';
// Characters trimmed from both ends of a $c before the new place goes in; whatever of them the $c
// already had around its text is put back around the place.
constexpr std::string_view kQualifierPunctuation = "(),. :;/-";

// The per-line values, cleared for each selected line.
struct LineForms {
  // The old indirect form sent with the heading request: the entry's known form, or a copy of
  // newForm when there is none.
  std::string oldForm;
  std::string newForm;
  // The 151 field's text; when non-empty, Line rewrites matching $c qualifiers once the heading
  // request is applied.
  std::string qualifier;
  // Set when the entry already carried a known indirect form.
  bool knownForm = false;
  // Set when newForm was built from a 781; together with knownForm it means the operator is not
  // asked.
  bool from781 = false;
};

// How a request ended early: nothing is written back.
struct RequestEnded {};

bool contains(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }

// One correction run over one bibliographic record, built as a temporary by
// SubmitCorrectionRequests and used for a single Run.
class CorrectionRequest {
 public:
  // shared_ is the group run's shared record object when it has one, otherwise the program's
  // database record; every step parses through it, so each one reloads it with setMarcRecordIn
  // before reading.
  CorrectionRequest(ResultWindows& module, platform::EditBox& statusLine)
      : module_(module),
        program_(module.Program()),
        run_(program_.GroupRun()),
        reader_(program_.Reader()),
        shared_(run_.sharedRecord ? *run_.sharedRecord : program_.DatabaseRecord()),
        status_(statusLine) {}

  // May throw RequestEnded or errors of the reader and record objects; SubmitCorrectionRequests
  // catches them all.
  void Run(const std::string& kind, const std::string& recordNumber);

 private:
  // A single line can produce two applied changes: a subdivision request, then a heading request.
  void Line(ResultLineEntry& e);
  void SubdivisionRequest(const ResultLineEntry& e);
  void HeadingRequest(const ResultLineEntry& e, const LineForms& forms);
  // The codes of the authority record in the shared record object and the reader's set.
  void WriteCodes(Fendrix& o);
  void SettleIndirectForms(const ResultLineEntry& e, LineForms& forms);
  void AskIndirectForms(LineForms& forms);
  // ChangeThisRecord; a result other than 0 or 2 leaves the record text as it was.
  void Apply();
  void WriteBack(const std::string& kind, const std::string& recordNumber);
  void Status(const std::string& text) {
    status_.setText(text);
    platform::doEvents();
  }

  ResultWindows& module_;
  ProgramState& program_;
  GroupRunContext& run_;
  TolbinerClass7& reader_;
  Utf8MarcRecordClass& shared_;
  platform::EditBox& status_;
  // The bibliographic record's text, edited in place by the group hooks and each applied change;
  // written back only at the end.
  std::string record_;
  // Set by any accepted change or edited text, and read only by WriteBack to decide whether to
  // write.
  bool changed_ = false;
};

void CorrectionRequest::Run(const std::string& kind, const std::string& recordNumber) {
  // The reader's current bib record becomes the working text; all later changes edit this copy
  // only.
  reader_.RetrieveBibRecord(recordNumber);
  record_ = reader_.BibRecord();
  {
    std::string type = kind;
    std::int16_t first = 0, second = 0;
    bool flag = true;
    // Opens the group's record change before any line is handled, handing it the record text and
    // the changed flag.
    TamberMyCode::GroupBeginRecordChange(type, first, second, flag, record_, changed_);
  }
  // Dereferenced without a check; SubmitCorrectionRequests returns before constructing the request
  // when the window is missing.
  frmDorvResults& window = *module_.BibResultsWindow;
  for (int j = 0; j < window.lstDorv.ListCount(); ++j) {
    if (!window.lstDorv.Selected(j)) continue;
    if (static_cast<std::size_t>(j) >= module_.BibResultEntries.size()) continue;  // a line without its entry
    ResultLineEntry& e = module_.BibResultEntries[static_cast<std::size_t>(j)];
    shared_.setMarcRecordIn(e.AuthorityRecord);
    // Lines whose authority record has no field starting with 1 are skipped without a request.
    if (!shared_.FldFindFirst("1", "")) continue;
    const std::string headingTag = shared_.FldTag();
    // More than one authority carrying this normalized heading as a reference makes the correction
    // ambiguous, so the whole request ends and even lines already applied are not written.
    if (CountAuthoritiesWithReference(reader_, shared_, module_.ReferenceSets, headingTag, e.NormalizedHeading) > 1) {
      platform::MsgBox("Cannot perform this correction.\n\nThe reference points to more than one heading.",
                       platform::kOkOnly, std::string(kProgramTitle));
      platform::doEvents();
      throw RequestEnded{};
    }
    // The group's update operations: the authority record, then the bibliographic record.
    if (contains(e.RequestCodes, "T")) {
      std::int16_t first = 0, second = 0;
      std::string type = "A";
      TamberMyCode::GroupEditRecord(first, second, type, e.AuthorityRecordNumber, e.AuthorityRecord);
      // The bib edit counts as a change only if it alters the text, so a copy is compared
      // afterwards.
      const std::string before = record_;
      std::string number = recordNumber;
      first = second = 0;
      type = "B";
      TamberMyCode::GroupEditRecord(first, second, type, number, record_);
      if (record_ != before) changed_ = true;
    }
    Line(e);
  }
  WriteBack(kind, recordNumber);
}

// Each change is applied at once, so the heading request works on the record the subdivision
// request already changed.
void CorrectionRequest::Line(ResultLineEntry& e) {
  if (contains(e.SubdivisionCodes, "!") || contains(e.SubdivisionCodes, "e")) {
    SubdivisionRequest(e);
    Apply();
  }
  // The size check matters because contains is a substring test: a code such as "S?" would
  // otherwise match "S?$!".
  if (e.ResultCode.size() != 1 || !contains("S?$!", e.ResultCode)) return;
  LineForms forms;
  SettleIndirectForms(e, forms);
  HeadingRequest(e, forms);
  Apply();
  // The qualifier rewrite works on the record after Apply, and only when SettleIndirectForms took
  // a 151 text.
  if (!forms.qualifier.empty() && RewriteQualifierSubfield(shared_, e.Heading, forms.qualifier, record_))
    changed_ = true;
}

void CorrectionRequest::WriteCodes(Fendrix& o) {
  // Reads from whatever record shared_ currently holds, so each caller loads the authority record
  // first.
  correction_calls::PutText(o, &Fendrix::put_AuthorityDescCatCode, shared_.Get008Value(10, 1));
  correction_calls::PutText(o, &Fendrix::put_AuthoritySeriesCode, shared_.Get008Value(12, 1));
  correction_calls::PutText(o, &Fendrix::put_AuthoritySubjectSystemCode, shared_.Get008Value(11, 1));
  correction_calls::PutText(o, &Fendrix::put_CharacterSet, reader_.VgerCharacterSet());
}

// Builds a request whose old field is the heading's last subfield, under a 48X tag, and whose new
// field is the authority's 1XX.
void CorrectionRequest::SubdivisionRequest(const ResultLineEntry& e) {
  Fendrix& o = TamberMyCode::CorrectionObject(run_);
  correction_calls::Reset(o);
  correction_calls::PutInteger(o, &Fendrix::put_ActionType, 0);
  shared_.setMarcRecordIn(e.AuthorityRecord);
  WriteCodes(o);
  shared_.FldFindFirst("1", "");
  // The heading's last subfield: from its delimiter to the end.
  const std::size_t last = e.Heading.rfind(kRequestDelimiter);
  // With no delimiter the whole heading is taken as the last subfield.
  const std::string lastSubfield = last == std::string::npos ? e.Heading : e.Heading.substr(last);
  // The code letter after the delimiter, or '\0' when the last subfield has none, which leads to
  // tag 480.
  const char code = lastSubfield.size() > 1 && lastSubfield[0] == kRequestDelimiter ? lastSubfield[1] : '\0';
  // Codes v, y and z give 485, 482 and 481; any other code, for example x, gives 480.
  const char* oldTag = code == 'v' ? "485" : code == 'y' ? "482" : code == 'z' ? "481" : "480";
  correction_calls::PutText(o, &Fendrix::put_OldTag, oldTag);
  correction_calls::PutText(o, &Fendrix::put_OldIndicators, "  ");
  correction_calls::PutText(o, &Fendrix::put_OldField, lastSubfield);
  // Tag, indicators and text come from the 1XX that FldFindFirst above positioned shared_ on.
  correction_calls::PutText(o, &Fendrix::put_NewTag, shared_.FldTag());
  correction_calls::PutText(o, &Fendrix::put_NewIndicators, shared_.FldInd());
  correction_calls::PutText(o, &Fendrix::put_NewField, shared_.FldText());
}

void CorrectionRequest::HeadingRequest(const ResultLineEntry& e, const LineForms& forms) {
  // S lines reload the authority record here; for the other codes shared_ still holds it from
  // SettleIndirectForms, which always loads it.
  const bool see = e.ResultCode == "S";
  // For S and ! the old indicators are the authority heading's own; for ? and $ they are the
  // entry's.
  const bool authorityIndicators = see || e.ResultCode == "!";
  Fendrix& o = TamberMyCode::CorrectionObject(run_);
  correction_calls::Reset(o);
  correction_calls::PutInteger(o, &Fendrix::put_ActionType, 0);
  if (see) shared_.setMarcRecordIn(e.AuthorityRecord);
  WriteCodes(o);
  if (see) correction_calls::PutInteger(o, &Fendrix::put_OverlookSubfieldVXDifferences, platform::truthValue(true));
  shared_.FldFindFirst("1", "");
  const std::string newTag = shared_.FldTag();
  const std::string newIndicators = shared_.FldInd();
  std::string newField = shared_.FldText();
  // "4" and the tag's characters 2-3: the reference tag of the same heading type.
  const auto referenceTag = [](const std::string& tag) { return "4" + (tag.size() > 1 ? tag.substr(1, 2) : tag); };
  // For example, an entry tag of 650 gives 450, and a one-character tag such as 6 gives 46.
  std::string oldTag = referenceTag(e.Tag);
  // Non-S lines whose reference tag would be 440 or 445 use the new heading's reference tag when
  // its field has a $t (a 100 gives 400), and 430 otherwise.
  if (!see && (oldTag == "440" || oldTag == "445"))
    oldTag = contains(newField, std::string(1, kRequestDelimiter) + "t") ? referenceTag(newTag) : "430";
  // Drops a trailing period that the new field has and the old heading lacks, then trims; an empty
  // old heading counts as lacking it.
  if (!see && !newField.empty() && newField.back() == '.' && (e.Heading.empty() || e.Heading.back() != '.')) {
    newField.pop_back();
    newField = platform::Trim(newField);
  }
  correction_calls::PutText(o, &Fendrix::put_OldTag, oldTag);
  correction_calls::PutText(o, &Fendrix::put_OldIndicators, authorityIndicators ? newIndicators : e.Indicators);
  correction_calls::PutText(o, &Fendrix::put_OldField, e.Heading);
  correction_calls::PutText(o, &Fendrix::put_OldGeographicSubdivision, forms.oldForm);
  correction_calls::PutText(o, &Fendrix::put_NewTag, newTag);
  correction_calls::PutText(o, &Fendrix::put_NewIndicators, newIndicators);
  correction_calls::PutText(o, &Fendrix::put_NewGeographicSubdivision, forms.newForm);
  correction_calls::PutText(o, &Fendrix::put_NewField, newField);
}

void CorrectionRequest::SettleIndirectForms(const ResultLineEntry& e, LineForms& forms) {
  shared_.setMarcRecordIn(e.AuthorityRecord);
  // Only a 151 authority yields indirect forms; otherwise the forms stay empty and no dialog
  // opens.
  if (!shared_.FldFindFirst("1", "") || shared_.FldTag() != "151") return;
  const std::string placeText = shared_.FldText();
  // True when the 151 has exactly one subfield and it is $a; read before FldFindFirst below moves
  // shared_ to another field.
  const bool singleA = shared_.SfdMoveFirst() && shared_.SfdCode() == "a" && !shared_.SfdMoveNext();
  // A 781 gives the new form directly, with each subfield re-coded as z: an $a France and a $b
  // Paris become two $z subfields holding France and Paris.
  if (shared_.FldFindFirst("781", "")) {
    forms.from781 = true;
    if (shared_.SfdMoveFirst()) {
      do {
        forms.newForm += std::string(1, kRequestDelimiter) + "z" + shared_.SfdText();
      } while (shared_.SfdMoveNext());
    }
    forms.qualifier = placeText;
  } else if (singleA) {
    // Without a 781, a 151 made of a single $a gets its form from the record object's own
    // conversion.
    forms.newForm = shared_.IndirectSubdivisionForm(placeText);
    forms.qualifier = placeText;
  }
  // With no new form the old form stays empty too, so the request carries no geographic
  // subdivisions and no dialog is shown.
  if (forms.newForm.empty()) return;
  forms.oldForm = e.KnownIndirectForm;
  // Without a known form the old form copies the new one, so the dialog opens with both equal.
  if (forms.oldForm.empty())
    forms.oldForm = forms.newForm;
  else
    forms.knownForm = true;
  // The operator is asked unless both a known form and a 781 settled the forms.
  if (!(forms.knownForm && forms.from781)) AskIndirectForms(forms);
}

void CorrectionRequest::AskIndirectForms(LineForms& forms) {
  frmIndirectSubdivision& w = module_.IndirectSubdivisionWindow();
  // Forms are shown in hex display form and converted back with HexDisplay2Marc when the operator
  // answers OK.
  w.txtOldForm.setText(shared_.Marc2HexDisplay(forms.oldForm));
  w.txtNewForm.setText(shared_.Marc2HexDisplay(forms.newForm));
  // The dialog reports the pressed button through this caption; clearing it first means an answer
  // other than the three below leaves the forms as they were.
  w.lblSecret.setCaption("");
  const platform::ScreenSize screen = platform::screenSize();
  w.Form.centre(screen.width, screen.height);
  platform::doEvents();
  w.Form.setVisible(true);
  while (w.Form.Visible()) platform::doEvents();
  const std::string answer = w.lblSecret.Caption();
  if (answer == "OK") {
    forms.oldForm = shared_.HexDisplay2Marc(platform::Trim(w.txtOldForm.Text()));
    forms.newForm = shared_.HexDisplay2Marc(platform::Trim(w.txtNewForm.Text()));
  } else if (answer == "CANCEL") {
    Status("Operation cancelled by operator");
    // Cancel ends the whole request, so changes already made to record_ are not written.
    throw RequestEnded{};
  } else if (answer == "IGNORE") {
    // Ignore keeps the heading request but sends it without geographic forms.
    forms.oldForm.clear();
    forms.newForm.clear();
  }
}

void CorrectionRequest::Apply() {
  const std::string before = record_;
  // 2: changed, with a linked 880 to be looked at; the change is kept as for 0.
  const std::int16_t result = correction_calls::ChangeThisRecord(TamberMyCode::CorrectionObject(run_), record_);
  // The copy is needed because ChangeThisRecord edits record_ itself, so a rejected change is
  // undone by restoring it.
  if (result == 0 || result == 2)
    changed_ = true;
  else
    record_ = before;
}

void CorrectionRequest::WriteBack(const std::string& kind, const std::string& recordNumber) {
  if (!changed_) {
    Status("Sorry; not able to make any changes");
    return;
  }
  if (module_.RecordWindowVisible()) module_.RecordWindow().Form.setVisible(false);
  Status("Writing record back to Voyager");
  std::string type = kind;
  std::string number = recordNumber;
  std::int16_t first = 0, second = 0;
  // The write result picks the outcome: a nonzero code goes to the status line, and
  // GroupRecordWritten is called only on 0.
  const std::int16_t result = TamberMyCode::GroupWriteRecord(type, number, record_, first, second);
  if (result != 0) {
    Status("Error updating the record (code: " + std::to_string(result) + ")");
  } else {
    std::string text;
    std::string writtenType = kind;
    std::string writtenNumber = recordNumber;
    bool flag = true;
    TamberMyCode::GroupRecordWritten(text, writtenType, writtenNumber, flag);
  }
  // Whether or not the write succeeded, the group is asked to recall the record, with the kind in
  // upper case.
  std::string recallCode = platform::asciiUpper(kind);
  TamberMyCode::GroupValue recallValue = recordNumber;
  TamberMyCode::GroupResultsAction(recallCode, recallValue);
}

}  // namespace

void SubmitCorrectionRequests(ResultWindows& module, const std::string& kind, platform::EditBox& statusLine) {
  if (kind != "B") {
    platform::MsgBox(
        "You shouldn't have been allowed to make this request. You should only be allowed to make changes to "
        "bibliographic records.",
        platform::kOkOnly, std::string(kProgramTitle));
    return;
  }
  if (!module.BibResultsWindow) return;
  // The record number is the caption's last blank-separated word, for example "Results for 12345"
  // gives "12345"; a caption without a blank ends the request silently.
  const std::string caption = platform::Trim(module.BibResultsWindow->Form.Caption());
  const std::size_t blank = caption.rfind(' ');
  if (blank == std::string::npos) return;
  const std::string recordNumber = caption.substr(blank + 1);
  try {
    // RequestEnded needs no message of its own: a message box or the status line has already given
    // the reason.
    CorrectionRequest(module, statusLine).Run(kind, recordNumber);
  } catch (const RequestEnded&) {
  } catch (const platform::Error& e) {
    statusLine.setText("Correction request stopped: error " + std::to_string(e.number()) + " (" + e.source() +
                       "): " + e.description());
    platform::doEvents();
  } catch (const std::exception& e) {
    statusLine.setText(std::string("Correction request stopped: ") + e.what());
    platform::doEvents();
  }
}

std::int16_t CountAuthoritiesWithReference(TolbinerClass7& reader, Utf8MarcRecordClass& shared, ReferenceSets& sets,
                                           const std::string& /*tag*/, const std::string& heading) {
  // Each heading match gives a heading id, each id its linked authorities, and every authority is
  // loaded into shared and its 4XX fields compared.
  reader.SearchHeading(heading, sets.headings, false, false, "", "");
  std::string counted;  // "*number*" of each record counted
  std::int16_t count = 0;
  while (reader.GetNextRow(sets.headings)) {
    const std::string headingId = reader.CurrentRow(1);
    reader.SearchHeadingIDAuth(headingId, sets.authorities);
    while (reader.GetNextRow(sets.authorities)) {
      const std::string authorityId = reader.CurrentRow(1);
      reader.RetrieveAuthRecord(authorityId);
      shared.setMarcRecordIn(reader.AuthRecord());
      shared.FldMoveTop();
      while (shared.FldFindNext("4", "")) {
        std::string comparison;
        if (shared.SfdMoveFirst()) {
          do {
            const std::string code = shared.SfdCode();
            // $w and subfields whose code begins with a digit are left out; for $a, $w and $d only
            // the normalized $a and $d are joined, with one blank.
            if (code == "w" || (!code.empty() && code[0] >= '0' && code[0] <= '9')) continue;
            if (!comparison.empty()) comparison += ' ';
            comparison += shared.SfdNorm();
          } while (shared.SfdMoveNext());
        }
        if (comparison != heading) continue;
        // Star-wrapped ids let the substring test match whole ids: "*12*" is not found in "*123*".
        const std::string key = "*" + authorityId + "*";
        if (!contains(counted, key)) {
          counted += key;
          ++count;
        }
        // One matching 4XX is enough for a record; its remaining fields are not looked at.
        break;
      }
    }
  }
  return count;
}

bool RewriteQualifierSubfield(Utf8MarcRecordClass& shared, const std::string& oldHeading, const std::string& newPlace,
                              std::string& record) {
  if (contains(newPlace, " :")) return false;
  std::string place = newPlace;
  // A leading delimiter and its code are dropped before the place is reshaped.
  if (!place.empty() && place[0] == kRequestDelimiter) place.erase(0, std::min<std::size_t>(2, place.size()));
  // Tracing "Lyon (France)": this step gives "Lyon, France)", and the next one removes the closing
  // parenthesis.
  if (const std::size_t open = place.find(" ("); open != std::string::npos)
    place = platform::Trim(place.substr(0, open)) + ", " + platform::Trim(place.substr(open + 2));
  if (!place.empty() && place.back() == ')') place.pop_back();
  place = platform::Trim(place);
  const std::string comparison =
      platform::Trim(shared.NormString(oldHeading.size() > 2 ? oldHeading.substr(2) : std::string(), true));

  shared.setMarcRecordIn(record);
  bool replaced = false;
  if (shared.FldMoveFirst(true)) {
    while (shared.FldMoveNext(true)) {
      platform::doEvents();
      // Blank-wrapped tags make the list test exact, so a tag such as 11 or 1101 is not found.
      if (!contains(" 110 111 410 411 610 611 710 711 810 811 ", " " + shared.FldTag() + " ")) continue;
      if (!shared.SfdFindFirst("c", "") || shared.SfdNorm() != comparison) continue;
      const std::string text = shared.SfdText();
      // For example, a $c of " (Paris). " with place "Lyon, France" keeps " (" and "). ", giving "
      // (Lyon, France). ".
      const std::size_t lead = text.find_first_not_of(kQualifierPunctuation);
      if (lead == std::string::npos) {
        shared.setSfdText(place);  // only punctuation: nothing of it stays
      } else {
        const std::size_t trail = text.find_last_not_of(kQualifierPunctuation) + 1;
        shared.setSfdText(text.substr(0, lead) + place + text.substr(trail));
      }
      replaced = true;
    }
  }
  // The record is rebuilt from shared only when a $c changed; otherwise the caller's text is left
  // untouched.
  if (!replaced) return false;
  record = shared.MarcRecordOut();
  return true;
}

}  // namespace DorvStuffCleanup
