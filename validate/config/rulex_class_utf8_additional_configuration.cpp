#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

struct SlotKey {
  std::int16_t slot;
  std::string_view key;
  std::string_view defaultValue;
  std::string_view correctionKey;  // empty: the slot has no correction
};

// The error slots with a key, in the order they are read (not slot order); slots 12, 14, 15,
// 20, 23 to 28, 35, 55 and 56 have none and stay 0:0.
constexpr std::array<SlotKey, 45> kErrorKeys{{
    {58, "Authority670NeedsB", "0:0", ""},
    {59, "UrlHasParens", "0:0", ""},
    {51, "BibDuplicateDetection", "0:0", "BibDuplicateDetection"},
    {40, "UrlNotFound", "0:0", "UrlNotFound"},
    {1, "FfdObsolete", "0:0", "FfdObsolete"},
    {2, "FfdUndefined", "1:3", "FfdUndefined"},
    {3, "TagUndefined", "9:9", "TagUndefined"},
    {4, "TagObsolete", "9:9", "TagObsolete"},
    {5, "IndicatorObsolete", "0:0", "IndicatorObsolete"},
    {6, "SubfieldObsolete", "0:0", "SubfieldObsolete"},
    {7, "IndicatorUndefined", "9:9", "IndicatorUndefined"},
    {8, "SubfieldUndefined", "9:9", "SubfieldUndefined"},
    {9, "SubfieldRepeated", "1:3", "SubfieldRepeated"},
    {10, "MandatorySubfield", "9:9", "MandatorySubfield"},
    {11, "FieldNotRepeatable", "9:9", "FieldNotRepeatable"},
    {13, "MandatoryField", "9:9", "MandatoryField"},
    {16, "CodedSubfieldHasImproperLength", "5:9", "CodedSubfieldHasImproperLength"},
    {17, "CodeInCodedFieldNotDefined", "5:9", "CodeInCodedFieldNotDefined"},
    {18, "SubfieldIn041HasOver6Codes", "5:9", "SubfieldIn041HasOver6Codes"},
    {19, "CodeIn041BAppearsIn041A", "5:9", "CodeIn041BAppearsIn041A"},
    {21, "CodeObsolete", "0:0", "CodeObsolete"},
    {22, "New043Codes", "0:0", "New043Codes"},
    {29, "InitialArticle", "5:9", "InitialArticle"},
    {30, "PccElAnd042Disagree", "5:9", "PccElAnd042Disagree"},
    {31, "PccSrcAnd042Disagree", "5:9", "PccSrcAnd042Disagree"},
    {32, "PccElAndSrcCallFor042", "5:9", "PccElAndSrcCallFor042"},
    {33, "SeriesVXOutOfOrder", "5:9", "SeriesXVOutOfOrder"},
    {34, "InitialArticleOrNumeral", "5:9", "InitialArticleOrNumeral"},
    {36, "SfdWHasIButNoSfdI", "5:9", "SfdWHasIButNoSfdI"},
    {37, "EmptySubfield", "9:9", "EmptySubfield"},
    {38, "SubfieldsOutOfOrder", "9:9", "SubfieldsOutOfOrder"},
    {39, "FieldsOutOfOrder", "9:9", "FieldsOutOfOrder"},
    {41, "SubfieldBlank", "9:9", "SubfieldBlank"},
    {42, "CharactersNotWanted", "9:9", "CharactersNotWanted"},
    {43, "Improper005", "9:9", "Improper005"},
    {44, "UnbalancedParenthesesEtc", "3:5", ""},
    {45, "UnbalancedNonfiling", "9:9", ""},
    {46, "SubfieldHUndefined", "5:9", ""},
    {47, "SubfieldHCodeMissing", "5:9", ""},
    {48, "041RepeatabilityPattern", "5:9", ""},
    {49, "Series duplication", "5:9", ""},
    {50, "BibliographicPunctuation", "5:9", ""},
    {52, "DiacriticError", "5:9", ""},
    {53, "Subfield6Error", "5:9", ""},
    {54, "LinkingFieldLinks", "5:9", ""},
}};
// Read last of all.
constexpr SlotKey kAuthorityPunctuation{57, "AuthorityPunctuation", "5:9", ""};

// The change slots with a key, in reading order; slot 2 is read twice, the second key's value
// (or its default) winning. Slot 9 has none.
constexpr std::array<SlotKey, 9> kChangeKeys{{
    {1, "MarcRecordTranslated", "1:1", ""},
    {2, "FieldOrderAltered", "1:1", ""},
    {3, "PccModeConverted", "1:1", ""},
    {4, "CharactersNotWanted", "1:1", ""},
    {5, "UndefinedFixedFieldToBlank", "1:1", ""},
    {6, "SubfieldOrder", "1:1", ""},
    {7, "Changed005", "1:1", ""},
    {2, "FieldOrderShiftedDuringCleanup", "1:1", ""},
    {8, "SeriesDuplication", "5:9", ""},
}};

// "a:b" gives a and b, a value without a colon gives its number twice; numbers are read as
// numeric prefixes, rounded half to even into 16 bits (raising 6 outside that range).
void readSeverities(const std::string& value, InternalMessageSlot& slot) {
  const std::size_t colon = value.find(':');
  const std::int16_t first = platform::CInt(platform::Val(value.substr(0, colon)));
  const std::int16_t second =
      colon == std::string::npos ? first : platform::CInt(platform::Val(value.substr(colon + 1)));
  slot.SeverityCode1 = first;  // a slot changes only when both numbers are sound
  slot.SeverityCode2 = second;
}

using rulex::errorText;

}  // namespace

void RulexClassUtf8::ReadAdditionalConfiguration() {
  gblaInternalError.assign(INTERR_Max + 1, InternalMessageSlot{});
  gblaInternalChange.assign(INTCHG_Max + 1, InternalMessageSlot{});
  try {
    const std::string codes = ConfigurationFile("codes.cfg");
    CodedSubfieldList.clear();
    for (int n = 1;; ++n) {
      const std::string value = Ini::ReadIniKey(codes, "CodedSubfields", std::to_string(n), "NONE", 200);
      if (value == "NONE") break;
      if (!CodedSubfieldList.empty()) CodedSubfieldList += ',';
      CodedSubfieldList += value;
    }

    const std::string bibvalid = ConfigurationFile("bibvalid.cfg");
    auto readError = [&](const SlotKey& k) {
      InternalMessageSlot& slot = gblaInternalError[static_cast<std::size_t>(k.slot)];
      readSeverities(Ini::ReadIniKey(bibvalid, "BuiltInErrors", k.key, k.defaultValue, 10), slot);
      slot.OperatorCorrection = k.correctionKey.empty()
                                    ? std::string()
                                    : Ini::ReadIniKeyOrEmpty(bibvalid, "OperatorCorrectionsForBuiltInErrors",
                                                             k.correctionKey, 260);
    };
    for (const SlotKey& k : kErrorKeys) readError(k);
    readError(kAuthorityPunctuation);
    for (const SlotKey& k : kChangeKeys)
      readSeverities(Ini::ReadIniKey(bibvalid, "BuiltInChanges", k.key, k.defaultValue, 10),
                     gblaInternalChange[static_cast<std::size_t>(k.slot)]);
  } catch (const std::exception& e) {
    platform::MsgBox(errorText(e), 0, "in ReadAdditionalConfiguration");
  }
  ReadAdditionalConfigurationDiacritics();
}
