// VerificationClassUtf8: construction and end, record intake, field normalization, version.

#include "verify/verification_class_utf8.h"

#include "common/ini.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "verify/compare_publisher_statements.h"
#include "verify/verification_lists.h"

namespace {

constexpr std::string_view kMarkerCodes = "abcfhtvwxyz256";

constexpr std::string_view kDefaultAuthorityTags =
    "100 110 111 130 150 151 155 180 181 182 184 185 400 410 411 430 450 451 455 480 481 482 484 485 500 510 511 "
    "530 550 551 555 580 581 582 584 585 700 710 711 730 750 751 755 780 781 782 784 785";
constexpr std::string_view kDefaultBibliographicTags =
    "100 110 111 130 240 245 400 410 411 440 490 600 610 611 630 650 651 655 700 710 711 730 800 810 811 830";

bool isBibliographicFormat(const std::string& format) {
  return format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos;
}

}  // namespace

VerificationClassUtf8::VerificationClassUtf8() {
  setIgnoreNonRoman4xxFields(true);
  setFollowNationalSeriesNumbering(1);
  setFollowNationalSeriesAnalysis(1);
  setFollowNationalSeriesTracing(1);
  setFollowNationalSeriesClassification(1);

  const std::string delimiter = recordObject_.MarcDelimiter();
  for (char code : kMarkerCodes) subfieldMarkers_ += delimiter + code;
  quoteCharacters_ = "\"'";

  authorityTagsOfInterest_ = kDefaultAuthorityTags;
  bibliographicTagsOfInterest_ = kDefaultBibliographicTags;
  subjectIndicatorsOfInterest_ = verification_lists::ExpandSubjectIndicatorCodes("0//2", delimiter);
  characterSetIn_ = "V";

  const std::string booleans = Ini::ReadIniKey(kSettingsFile, "General", "Booleans", "TFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 40);
  if (booleans.substr(0, 1) == "T") ReadSettings();

  for (Utf8MarcRecordClass* record : {&recordObject_, &authorityWorkRecord_}) {
    record->setCharacterSetIn("V");
    record->setCharacterSetOut("V");
  }
}

VerificationClassUtf8::~VerificationClassUtf8() {
  for (std::int16_t n = connectionCount_; n >= 1; --n) {
    connectionIndex_ = n;
    try {
      ConnectionDelete();
    } catch (...) {
    }
  }
}

std::string VerificationClassUtf8::Version() const { return CORVEX_VERSION_TEXT; }

// ---- Record intake

void VerificationClassUtf8::ResetRecordValues() {
  recordIsPcc_ = false;
  marcRecordNumber_.clear();
  mainEntryTag_.clear();
  mainEntryIndicators_.clear();
  mainEntryText_.clear();
  storedUniformTitle_.clear();
  authoritySubjectSystem_.clear();
  authoritySubjectConventions_.clear();
  authorityHeadingUse_ = "0";
}

void VerificationClassUtf8::setMarcRecordIn(const std::string& record) {
  marcRecordIn_ = record;
  ResetRecordValues();
  if (record.empty()) return;

  Utf8MarcRecordClass& r = recordObject_;
  r.setMarcRecordIn(record);
  // The record object never raises; a refused text leaves the reason of its structure test.
  if (!r.IsMarcErrorText().empty())
    platform::raise(platform::kInvalidPropertyValue, kSource,
                    "Invalid value for MarcRecordIn property: " + r.IsMarcErrorText());

  if (r.FldFindFirst("001", "")) marcRecordNumber_ = r.FldText();

  if (r.MarcRecordFormat() == "A") {
    authoritySubjectSystem_ = r.Get008Value(11, 1);
    std::string use = r.Get008Value(14, 3);
    const std::string fill = r.MarcFill();
    for (char& c : use)
      if (std::string(1, c) == fill) c = 'b';
    authorityHeadingUse_ = use == "bbb" || use == "bba" || use == "aaa" ? "2" : use == "bab" ? "1" : "0";
    if (r.FldFindFirst("040", "") && r.SfdFindFirst("f", "")) authoritySubjectConventions_ = r.SfdText();
  }

  currentTagsOfInterest_ = bibliographicTagsOfInterest_;
  marcRecordFormat_ = r.MarcRecordFormat();
  if (isBibliographicFormat(marcRecordFormat_)) {
    r.FldMoveTop();
    while (r.FldFindNext("042", "")) {
      if (r.SfdText() == "pcc") {
        recordIsPcc_ = true;
        break;
      }
    }
  } else if (marcRecordFormat_ == "A") {
    currentTagsOfInterest_ = authorityTagsOfInterest_;
  } else {
    return;
  }

  if (r.FldFindFirst("1", "")) {
    r.FldGetInfo(mainEntryTag_, mainEntryIndicators_, mainEntryText_);
    if (!mainEntryText_.empty()) {
      const char last = mainEntryText_.back();
      if (last != ')' && last != '-' && last != '.') mainEntryText_ += '.';
    }
  }
  recordPublisherNames_ = ComparePublisherStatements1::GatherPublisherNames("260", r);
}

// ---- Field normalization keeping the comma of a name

std::string VerificationClassUtf8::NormalizeFieldKeepComma(const std::string& fieldText) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string delimiter = r.MarcDelimiter();
  std::string code = "a";
  std::string_view rest(fieldText);
  if (rest.substr(0, delimiter.size()) == delimiter) {
    rest.remove_prefix(delimiter.size());
    code = std::string(rest.substr(0, 1));
    rest.remove_prefix(code.size());
  }
  std::string result;
  for (;;) {
    const std::size_t next = rest.find(delimiter);
    std::string text = platform::Trim(rest.substr(0, next));
    std::string nextCode;
    if (next == std::string_view::npos) {
      rest = {};
    } else {
      rest.remove_prefix(next + delimiter.size());
      nextCode = std::string(rest.substr(0, 1));
      rest.remove_prefix(nextCode.size());
    }
    if (code == "a" && !text.empty() && text.back() == ',') text.pop_back();
    const std::size_t comma = code == "a" ? text.find(',') : std::string::npos;
    result += delimiter + code;
    if (comma != std::string::npos) {
      result += r.NormString(text.substr(0, comma), true) + ", " + r.NormString(text.substr(comma + 1), true);
    } else {
      result += r.NormString(text, true);
    }
    if (rest.empty()) return result;
    code = nextCode;
  }
}
