// Series practices of a series authority record: numbering (642), analysis (644), tracing (645)
// and classification (646), as recorded for the Library of Congress, for the cooperative
// programme and for the local institution ($5). Every search puts the field and subfield
// cursors back as they were.
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

enum class Source { Dlc, Dpcc, Local };

class CursorKeeper {
 public:
  explicit CursorKeeper(Utf8MarcRecordClass& r) : r_(r), field_(r.FldPointer()), subfield_(r.SfdPointer()) {}
  ~CursorKeeper() {
    r_.setFldPointer(field_);
    r_.setSfdPointer(subfield_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Utf8MarcRecordClass& r_;
  std::int16_t field_;
  std::int16_t subfield_;
};

// Calls visit(index) for each undeleted field with the tag, in list order, until it returns true.
template <typename Visit>
bool forEachField(const Utf8MarcRecordClass& r, std::string_view tag, Visit visit) {
  const auto& fields = r.FieldEntries();
  for (std::int16_t i = r.FldFirst(); i >= 0 && i < r.FldCount(); i = fields[static_cast<std::size_t>(i)].NextFld) {
    const auto& f = fields[static_cast<std::size_t>(i)];
    if (!f.Deleted && f.Tag == tag && visit(i)) return true;
  }
  return false;
}

// 008/12 is a, b, c or z (or there is no 008) and the record has a 010.
bool libraryOfCongressFile(const Utf8MarcRecordClass& r) {
  const std::string type = r.Get008Value(12, 1);
  if (std::string_view("abcz").find(type) == std::string_view::npos) return false;
  return forEachField(r, "010", [](std::int16_t) { return true; });
}

// 1-based position of "5" and the $5 code (cut before its first hyphen) in the local $5 list.
std::size_t localCodePosition(const Utf8MarcRecordClass& r, const std::string& text) {
  const std::string probe = "5" + text.substr(0, text.find('-'));
  const std::size_t at = r.NucSearchText().find(probe);
  return at == std::string::npos ? 0 : at + 1;
}

// A programme member's code: trimmed, cut before the first hyphen (else the first "/"); true
// when it is not the beginning of one of the local codes.
bool otherMembersCode(const Utf8MarcRecordClass& r, const std::string& text) {
  std::string code = platform::Trim(text);
  const std::size_t hyphen = code.find('-');
  code = code.substr(0, hyphen != std::string::npos ? hyphen : code.find('/'));
  return (" " + r.Nuc()).find(" " + code) == std::string::npos;
}

// The practice value of the current field: the first $a of a 642, else the first character of
// the first subfield. False for a 642 without $a.
bool candidateValue(Utf8MarcRecordClass& r, std::string_view tag, std::string& value) {
  if (tag == "642") {
    if (!r.SfdFindFirst("a", "")) return false;
    value = r.SfdText();
  } else {
    value = r.SfdText().substr(0, 1);
  }
  return true;
}

std::string practice(Utf8MarcRecordClass& r, std::string_view tag, Source source, std::int32_t& index,
                     bool& decided) {
  std::string result;
  decided = forEachField(r, tag, [&](std::int16_t i) {
    r.setFldPointer(i);
    std::string value;
    if (!candidateValue(r, tag, value)) return false;
    while (r.SfdFindNext("5", "")) {
      const std::string text = r.SfdText();
      const bool passes = source == Source::Dlc    ? startsWith(text, "DLC")
                          : source == Source::Dpcc ? startsWith(text, "DPCC")
                                                   : localCodePosition(r, text) != 0;
      if (passes) {
        index = i;
        result = value;
        return true;
      }
    }
    return false;
  });
  return result;
}

}  // namespace

#define CORVEX_SERIES_PRACTICE(Name, tag, source, lcFile)                               \
  std::string Utf8MarcRecordClass::Name(std::int32_t& lReturnFieldPointer) {          \
    CursorKeeper keep(*this);                                                           \
    if (lcFile && !libraryOfCongressFile(*this)) return {};                             \
    bool decided = false;                                                               \
    return practice(*this, tag, source, lReturnFieldPointer, decided);                  \
  }
CORVEX_SERIES_PRACTICE(SeriesNumberingPatternDlc, "642", Source::Dlc, true)
CORVEX_SERIES_PRACTICE(SeriesAnalysisPolicyDlc, "644", Source::Dlc, true)
CORVEX_SERIES_PRACTICE(SeriesTracingPolicyDlc, "645", Source::Dlc, true)
CORVEX_SERIES_PRACTICE(SeriesClassificationPolicyDlc, "646", Source::Dlc, true)
CORVEX_SERIES_PRACTICE(SeriesNumberingPatternLocal, "642", Source::Local, false)
CORVEX_SERIES_PRACTICE(SeriesAnalysisPolicyLocal, "644", Source::Local, false)
CORVEX_SERIES_PRACTICE(SeriesClassificationPolicyLocal, "646", Source::Local, false)
#undef CORVEX_SERIES_PRACTICE

std::string Utf8MarcRecordClass::SeriesAnalysisPolicyDpcc(std::int32_t& lReturnFieldPointer) {
  lReturnFieldPointer = 0;
  return {};
}

std::string Utf8MarcRecordClass::SeriesClassificationPolicyDpcc(std::int32_t& lReturnFieldPointer) {
  lReturnFieldPointer = 0;
  return {};
}

std::string Utf8MarcRecordClass::SeriesNumberingPatternDpcc(std::int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  if (!libraryOfCongressFile(*this)) return {};
  bool decided = false;
  std::string value = practice(*this, "642", Source::Dpcc, lReturnFieldPointer, decided);
  if (decided) return value;
  // Another programme member's example (not the Library of Congress, not the institution).
  lReturnFieldPointer = 0;
  value.clear();
  forEachField(*this, "642", [&](std::int16_t i) {
    setFldPointer(i);
    const std::string candidate = SfdText();
    while (SfdFindNext("5", "")) {
      const std::string text = platform::Trim(SfdText());
      if (startsWith(text, "DLC") || !otherMembersCode(*this, text)) continue;
      lReturnFieldPointer = i;
      value = candidate;
      return true;
    }
    return false;
  });
  return value;
}

std::string Utf8MarcRecordClass::SeriesTracingPolicyDpcc(std::int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  if (!libraryOfCongressFile(*this)) return {};
  bool decided = false;
  std::string value = practice(*this, "645", Source::Dpcc, lReturnFieldPointer, decided);
  if (decided) return value;
  lReturnFieldPointer = 0;
  if (Get008Value(12, 1) == "c") return "n";
  value.clear();
  forEachField(*this, "645", [&](std::int16_t i) {
    setFldPointer(i);
    if (!startsWith(SfdText(), "t")) return false;
    while (SfdFindNext("5", "")) {
      if (!otherMembersCode(*this, SfdText())) continue;
      lReturnFieldPointer = i;
      value = "t";
      return true;
    }
    return false;
  });
  return value;
}

std::string Utf8MarcRecordClass::SeriesTracingPolicyLocal(std::int32_t& lReturnFieldPointer) {
  CursorKeeper keep(*this);
  std::int32_t rememberedIndex = -1;
  std::string rememberedValue;
  std::string value;
  const bool decided = forEachField(*this, "645", [&](std::int16_t i) {
    setFldPointer(i);
    const std::string candidate = SfdText().substr(0, 1);
    while (SfdFindNext("5", "")) {
      const std::size_t at = localCodePosition(*this, SfdText());
      if (at == 2) {  // the first local code
        lReturnFieldPointer = i;
        value = candidate;
        return true;
      }
      if (at != 0 && rememberedIndex < 0) {
        rememberedIndex = i;
        rememberedValue = candidate;
      }
    }
    return false;
  });
  if (decided) return value;
  if (rememberedIndex < 0) return {};
  lReturnFieldPointer = rememberedIndex;
  return rememberedValue;
}
