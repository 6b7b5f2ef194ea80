// Form subdivisions for maps in LC subject headings become 655 genre headings, with the
// optional map-conversion log "MapDebug.txt".
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"
#include "marc/readable_text.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

// One row of the map terms: a subfield's normalized text, the genre term it stands for, and
// the text the subfield is given (empty: the subfield keeps its text).
struct MapSubdivisionTerm {
  // Compared whole against a subfield's SfdNorm text, so keys are upper case with no punctuation,
  // as in "CHILDRENS MAPS".
  std::string_view key;
  std::string_view genre;
  // When non-empty, the text that replaces the matched subfield's text. It is also used when that
  // subfield becomes $v.
  std::string_view replacement;
};

// Most genres appear in both word orders. For example, "MAPS TOPOGRAPHIC" and "TOPOGRAPHIC MAPS"
// both give "Topographic maps" and rewrite the subfield to "Maps". Rows with an empty replacement,
// such as "MAPS" or "RELIEF MODELS", leave the subfield's text alone.
constexpr MapSubdivisionTerm kMapSubdivisionTerms[] = {
    {"AERIAL VIEWS", "Aerial views", ""},
    {"VIEWS AERIAL", "Aerial views", "Aerial views"},
    {"BATHYMETRIC MAPS", "Bathymetric maps", "Maps"},
    {"MAPS BATHYMETRIC", "Bathymetric maps", "Maps"},
    {"INDEX MAPS", "Index maps", "Maps"},
    {"MAPS INDEX", "Index maps", "Maps"},
    {"MAPS", "Maps", ""},
    {"MAPS COMPARATIVE", "Comparative maps", "Maps"},
    {"COMPARATIVE MAPS", "Comparative maps", "Maps"},
    {"MAPS MANUSCRIPT", "Manuscript maps", "Maps"},
    {"MANUSCRIPT MAPS", "Manuscript maps", "Maps"},
    {"MAPS MENTAL", "Mental maps", "Maps"},
    {"MENTAL MAPS", "Mental maps", "Maps"},
    {"MAPS OUTLINE AND BASE", "Outline and base maps", "Maps"},
    {"OUTLINE AND BASE MAPS", "Outline and base maps", "Maps"},
    {"MAPS PHYSICAL", "Physical maps", "Maps"},
    {"PHYSICAL MAPS", "Physical maps", "Maps"},
    {"MAPS PICTORIAL", "Pictorial maps", "Maps"},
    {"PICTORIAL MAPS", "Pictorial maps", "Maps"},
    {"MAPS TOPOGRAPHIC", "Topographic maps", "Maps"},
    {"TOPOGRAPHIC MAPS", "Topographic maps", "Maps"},
    {"MAPS TOURIST", "Tourist maps", "Maps"},
    {"TOURIST MAPS", "Tourist maps", "Maps"},
    {"MAPS FOR CHILDREN", "Children's maps", "Maps"},
    {"CHILDRENS MAPS", "Children's maps", "Maps"},
    {"MAPS FOR PEOPLE WITH VISUAL DISABILITIES", "Maps for people with visual disabilities", "Maps"},
    {"PEOPLE WITH VISUAL DISABILITIES MAPS FOR", "Maps for people with visual disabilities", "Maps"},
    {"MAPS FOR THE BLIND", "Maps for the blind", "Maps"},
    {"BLIND MAPS FOR THE", "Maps for the blind", "Maps"},
    {"RELIEF MODELS", "Relief models", ""},
    {"MODELS RELIEF", "Relief models", ""},
    {"REMOTE SENSING IMAGES", "Remote-sensing images", "Remote-sensing images"},
    {"IMAGES REMOTE SENSING", "Remote-sensing images", "Remote-sensing images"},
    {"REMOTE SENSING MAPS", "Remote-sensing maps", "Maps"},
    {"MAPS REMOTE SENSING", "Remote-sensing maps", "Maps"},
};

// A linear scan returning the first row whose key equals the text, or nullptr when none does.
const MapSubdivisionTerm* findMapSubdivisionTerm(std::string_view normalized) {
  for (const MapSubdivisionTerm& term : kMapSubdivisionTerms)
    if (term.key == normalized) return &term;
  return nullptr;
}

// The map-conversion log: lines appended with CR LF, in UTF-8 (record text is held in the set
// named at opening); a failed open or write turns it off.
class MapConversionLog {
 public:
  void open(const std::string& path, const std::string& set) {
    // Binary append mode writes "\r\n" as given and adds to an existing log.
    out_.open(path, std::ios::binary | std::ios::app);
    on_ = static_cast<bool>(out_);
    set_ = set;
  }
  bool on() const { return on_; }
  void line(std::string_view text) {
    if (!on_) return;
    // Each line is converted with the character set given at opening and flushed at once. After
    // the first failed write, later lines are dropped.
    out_ << DebugLogLine(text, set_) << "\r\n";
    out_.flush();
    if (!out_) on_ = false;
  }

 private:
  std::ofstream out_;
  bool on_ = false;
  std::string set_;
};

// Produces a stamp such as "2024 03 05 14:07:09": zero-padded, with spaces between the date parts.
std::string mapLogStamp() {
  const platform::LocalTime t = platform::localTime(platform::now());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d %02d %02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return stamp;
}

std::string mapLogTruth(bool v) { return v ? "True" : "False"; }

// Puts the subfield cursor on the live subfield at ordinal (from 0); false past the last one.
bool moveToMapSubfield(Utf8MarcRecordClass& rec, std::size_t ordinal) {
  std::size_t seen = 0;
  // A negative pointer after the first move means there is no subfield. Deleted subfields are not
  // counted, so with $a, a deleted $x and then $v, ordinal 1 is the $v.
  for (bool ok = rec.SfdMoveFirst() && rec.SfdPointer() >= 0; ok; ok = rec.SfdMoveNext()) {
    if (rec.SfdDeleted()) continue;
    if (seen++ == ordinal) return true;
  }
  return false;
}

// True when a live subfield matches both code and text exactly. The subfield cursor is left on the
// match or past the end.
bool genreHeadingHasSubfield(Utf8MarcRecordClass& rec, std::string_view code, std::string_view text) {
  for (bool ok = rec.SfdMoveFirst() && rec.SfdPointer() >= 0; ok; ok = rec.SfdMoveNext())
    if (!rec.SfdDeleted() && rec.SfdCode() == code && rec.SfdText() == text) return true;
  return false;
}

std::string mapTermsForLog(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : "\n") + item;
  return joined;
}

}  // namespace

// Does nothing unless conversion is wanted and changes are allowed. It also stops if an LCSH 655
// already mentions maps. Otherwise each 6XX below 652 with second indicator 0 has its $v, and for
// listed record types its $x, looked up in the map terms. A match may rewrite the subfield and
// queue its genre for a new 655, and a field that ends up equal to an earlier converted one is
// deleted. The queued 655s are added last, and every step is logged when DebugMaps is on.
void RulexClassUtf8::MyConvertLcshMapSubdivisions() {
  Seam("MyConvertLcshMapSubdivisions");
  platform::doEvents();
  Utf8MarcRecordClass& rec = m_oMarcRecord;

  MapConversionLog log;
  if (rec.IsTrue(Ini::ReadIniKey(rulex::kSettingsFile, "General", "DebugMaps", "False", 15))) {
    const std::string folder = Ini::ReadIniKey(rulex::kSettingsFile, "General", "DebugPath", "", 1000);
    // The folder is joined to the file name as written, so it needs its own trailing separator.
    // UTF-8 records are logged with the set "U", and others with the output character set.
    if (!folder.empty())
      log.open(platform::toSlashes(folder + "MapDebug.txt"), rec.IsUtf8() ? std::string("U") : rec.CharacterSetOut());
  }
  const std::string recordType = rec.GetLeaderValue(6, 1);
  const auto logRecord = [&](std::string_view heading) {
    if (!log.on()) return;
    log.line(heading);
    log.line(rec.TextFormatted(0, 0, "", false, 0));
  };
  const auto fieldDisplay = [&rec] { return rec.FldTextFormatted(0, false, 0, "", ""); };
  // The entry state is logged even when the switches below stop the conversion.
  if (log.on()) {
    const std::string stars(44, '*');
    log.line(stars);
    log.line("MyConvertLcshMapSubdivisions entered at " + mapLogStamp());
    log.line("Conversion wanted? " + mapLogTruth(ConvertLcshMapSubdivisions_) + "; change allowed? " +
             mapLogTruth(!MakeNoChange_));
    log.line("Record type: >" + recordType + "< contained? in >" + ConvertLcshMapTopicalSubdivisionsFor_ + "<");
    log.line(stars);
    logRecord("RECORD AT ENTRY:");
  }
  if (!ConvertLcshMapSubdivisions_ || MakeNoChange_) return;

  // Genre headings present; one for maps already leaves the record as it is.
  std::vector<std::string> present;
  const auto isPresent = [&present](const std::string& norm) {
    for (const std::string& p : present)
      if (p == norm) return true;
    return false;
  };
  // Only 655s with second indicator 0, or 7 with $2 "lcsh", count. The normalized $a of each is
  // kept so the same genre is never added twice. A case-insensitive "maps" anywhere in that $a
  // ends the method before any change.
  for (bool found = rec.FldFindFirst("655", ""); found; found = rec.FldFindNext("655", "")) {
    platform::doEvents();
    const std::string ind2 = rec.FldInd2();
    if (ind2 != "0" && !(ind2 == "7" && genreHeadingHasSubfield(rec, "2", "lcsh"))) continue;
    if (!rec.SfdFindFirst("a", "")) continue;
    present.push_back(rec.SfdNorm());
    if (platform::asciiLower(rec.SfdText()).find("maps") != std::string::npos) {
      log.line("Exit because of existing 655: " + rec.FldInd() + ":" + fieldDisplay());
      logRecord("RECORD AT EXIT:");
      return;
    }
  }
  log.line("Collected 655s: >" + mapTermsForLog(present) + "<");

  // The subject fields by identity, taken before the walk: an edit may move a field.
  std::vector<std::int16_t> subjects;
  // Tags beginning with '6' are collected, 655s included. The range check below skips those of 652
  // and above.
  for (bool ok = rec.FldMoveFirst(true); ok; ok = rec.FldMoveNext(true))
    if (!rec.FldTag().empty() && rec.FldTag()[0] == '6') subjects.push_back(rec.FldPointer());
  // $x is converted too when leader/06 is one of the configured record types.
  const bool topicalToo = recordType.size() == 1 && ConvertLcshMapTopicalSubdivisionsFor_.find(recordType[0]) !=
                                                        std::string::npos;
  // Tag and NACO form of each field after its last matched subfield (empty: none matched).
  std::vector<std::string> forms(subjects.size());
  std::vector<std::string> termsToAdd;
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    rec.setFldPointer(subjects[i]);
    if (rec.FldDeleted()) continue;
    platform::doEvents();
    const std::string tag = rec.FldTag();
    if (platform::Val(tag) >= 652 || rec.FldInd2() != "0") continue;
    // The field is selected again on every pass because a change may move it. Ordinals count live
    // subfields only.
    for (std::size_t ordinal = 0;; ++ordinal) {
      rec.setFldPointer(subjects[i]);
      if (!moveToMapSubfield(rec, ordinal)) break;
      const std::string code = rec.SfdCode();
      if (code != "v" && !(code == "x" && topicalToo)) continue;
      const std::string norm = rec.SfdNorm();
      log.line("Considering: " + code + ":" + norm + " from: " + fieldDisplay());
      const MapSubdivisionTerm* term = findMapSubdivisionTerm(norm);
      if (term == nullptr) continue;
      // With NoMapConversionForMapItself_ set, a bare "Maps" only has its code made "v". It adds
      // no genre heading.
      if (term->key == "MAPS" && NoMapConversionForMapItself_) {
        if (code != "v") rec.setSfdCode("v");
      } else {
        log.line("Have replacement: " + std::string(term->replacement) + "< >" + std::string(term->genre) + "<");
        // The genre is normalized the way the collected 655 $a texts were, so a genre already
        // present or already queued is not queued again.
        const std::string genreNorm = rec.NormString(std::string(term->genre), true);
        if (!isPresent(genreNorm)) {
          present.push_back(genreNorm);
          termsToAdd.emplace_back(term->genre);
        }
        if (!term->replacement.empty()) {
          // The last live subfield's new text gets a period. For example, "$v Maps, Topographic."
          // at the end becomes "$v Maps.", and "Topographic maps" is queued.
          const bool last = !moveToMapSubfield(rec, ordinal + 1);
          moveToMapSubfield(rec, ordinal);
          rec.SfdChange("v", std::string(term->replacement) + (last ? "." : ""));
        }
      }
      // The field is recorded again after the change, and the record counts as modified even when
      // only a code changed.
      subjects[i] = rec.FldPointer();
      m_bRecordModified = true;
      // A field equal to one converted before it is deleted.
      const std::string form = tag + rec.FldNormNACO();
      bool repeated = false;
      // Only fields with a matched subfield have a form, so a field is compared just with other
      // converted fields. "$a Ohio $v Maps, Topographic." and "$a Ohio $v Topographic maps." under
      // one tag both become "$a Ohio $v Maps." and the later one is deleted.
      for (std::size_t j = 0; j < forms.size() && !repeated; ++j) repeated = j != i && forms[j] == form;
      if (repeated) {
        rec.FldDelete();
        break;
      }
      forms[i] = form;
    }
  }

  for (const std::string& term : termsToAdd) {
    platform::doEvents();
    // Each queued genre gets a period. It is added with second indicator 0, or with indicator 7
    // and a $2 "lcsh" when 655 indicators are not to be used.
    if (Use655IndicatorsWherePossible_)
      rec.FldAdd("655", " 0", term + ".");
    else
      rec.FldAdd("655", " 7", "\x1F" "a" + term + ".\x1F" "2lcsh");
    m_bRecordModified = true;
  }
  logRecord("RECORD AT EXIT:");
}
