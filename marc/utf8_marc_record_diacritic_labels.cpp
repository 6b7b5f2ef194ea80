// TranslateDiacriticsIntoLabels: every special character of a text as "<-label->".
// The characters are the record's own special characters in its current encoding; the scan
// runs from the end of the text, so a label once written is never examined again.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "marc/utf8_marc_record_backward_text.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_diacritic_labels.h"

using namespace marc_record_internal;

namespace {

using LabelRow = DiacriticLabelRow;

// In the order the rows are tested; the last seven have no 8-bit form.
const LabelRow kLabelRows[] = {
    {"underscore (spacing)", "_", nullptr},
    {"tilde (spacing)", "~", nullptr},
    {"circumflex (spacing)", "^", nullptr},
    {"alif", nullptr, &Utf8MarcRecordClass::MarcAlif},
    {"ayn", nullptr, &Utf8MarcRecordClass::MarcAyn},
    {"miagkii znak", nullptr, &Utf8MarcRecordClass::MarcMiagkiiZnak},
    {"tverdii znak", nullptr, &Utf8MarcRecordClass::MarcTverdiiZnak},
    {"dot middle", nullptr, &Utf8MarcRecordClass::MarcDotMiddle},
    {"flat", nullptr, &Utf8MarcRecordClass::MarcFlat},
    {"O hook", nullptr, &Utf8MarcRecordClass::MarcOHookUpper},
    {"U hook", nullptr, &Utf8MarcRecordClass::MarcUHookUpper},
    {"O slash", nullptr, &Utf8MarcRecordClass::MarcOSlashUpper},
    {"L slash", nullptr, &Utf8MarcRecordClass::MarcLSlashUpper},
    {"D slash", nullptr, &Utf8MarcRecordClass::MarcDSlashUpper},
    {"Thorn", nullptr, &Utf8MarcRecordClass::MarcThornUpper},
    {"AE ligature", nullptr, &Utf8MarcRecordClass::MarcAEUpper},
    {"OE ligature", nullptr, &Utf8MarcRecordClass::MarcOEUpper},
    {"l slash", nullptr, &Utf8MarcRecordClass::MarcLSlashLower},
    {"o slash", nullptr, &Utf8MarcRecordClass::MarcOSlashLower},
    {"d slash", nullptr, &Utf8MarcRecordClass::MarcDSlashLower},
    {"thorn", nullptr, &Utf8MarcRecordClass::MarcThornLower},
    {"ae ligature", nullptr, &Utf8MarcRecordClass::MarcAELower},
    {"oe ligature", nullptr, &Utf8MarcRecordClass::MarcOELower},
    {"i without dot", nullptr, &Utf8MarcRecordClass::MarcIDotless},
    {"pound sterling", nullptr, &Utf8MarcRecordClass::MarcBritishPound},
    {"eth", nullptr, &Utf8MarcRecordClass::MarcEth},
    {"o hook", nullptr, &Utf8MarcRecordClass::MarcOHookLower},
    {"u hook", nullptr, &Utf8MarcRecordClass::MarcUHookLower},
    {"degree", nullptr, &Utf8MarcRecordClass::MarcDegree},
    {"l script", nullptr, &Utf8MarcRecordClass::MarcLScript},
    {"sharp", nullptr, &Utf8MarcRecordClass::MarcSharp},
    {"? inverted", nullptr, &Utf8MarcRecordClass::MarcQuestionInverted},
    {"! inverted", nullptr, &Utf8MarcRecordClass::MarcExclamationInverted},
    {"pseudo question", nullptr, &Utf8MarcRecordClass::MarcQuestionPseudo},
    {"grave", nullptr, &Utf8MarcRecordClass::MarcGrave},
    {"acute", nullptr, &Utf8MarcRecordClass::MarcAcute},
    {"circumflex (non-spacing)", nullptr, &Utf8MarcRecordClass::MarcCircumflex},
    {"tilde (non-spacing)", nullptr, &Utf8MarcRecordClass::MarcTilde},
    {"macron", nullptr, &Utf8MarcRecordClass::MarcMacron},
    {"breve", nullptr, &Utf8MarcRecordClass::MarcBreve},
    {"dot above", nullptr, &Utf8MarcRecordClass::MarcDotAbove},
    {"umlaut", nullptr, &Utf8MarcRecordClass::MarcUmlaut},
    {"hacek", nullptr, &Utf8MarcRecordClass::MarcHacek},
    {"angstrom", nullptr, &Utf8MarcRecordClass::MarcAngstrom},
    {"ligature left half", nullptr, &Utf8MarcRecordClass::MarcLigatureLeft},
    {"ligature right half", nullptr, &Utf8MarcRecordClass::MarcLigatureRight},
    {"high comma off-center", nullptr, &Utf8MarcRecordClass::MarcCommaHighOffCenter},
    {"double acute", nullptr, &Utf8MarcRecordClass::MarcAcuteDouble},
    {"candrabindu", nullptr, &Utf8MarcRecordClass::MarcCandrabindu},
    {"cedilla", nullptr, &Utf8MarcRecordClass::MarcCedilla},
    {"right hook", nullptr, &Utf8MarcRecordClass::MarcHookRight},
    {"dot below", nullptr, &Utf8MarcRecordClass::MarcDotBelow},
    {"double dot below", nullptr, &Utf8MarcRecordClass::MarcDotBelowDouble},
    {"circle below", nullptr, &Utf8MarcRecordClass::MarcCircleBelow},
    {"double underscore", nullptr, &Utf8MarcRecordClass::MarcUnderscoreDouble},
    {"underscore (non-spacing)", nullptr, &Utf8MarcRecordClass::MarcUnderscore},
    {"left hook", nullptr, &Utf8MarcRecordClass::MarcHookLeft},
    {"inverted cedilla", nullptr, &Utf8MarcRecordClass::MarcCedillaRight},
    {"upadhmaniya", nullptr, &Utf8MarcRecordClass::MarcUpadhmaniya},
    {"double tilde left half", nullptr, &Utf8MarcRecordClass::MarcTildeDoubleLeft},
    {"double tilde right half", nullptr, &Utf8MarcRecordClass::MarcTildeDoubleRight},
    {"high comma centered", nullptr, &Utf8MarcRecordClass::MarcCommaHighCentered},
    {"RTL", nullptr, &Utf8MarcRecordClass::MarcRightToLeftMarker},
    {"LTR", nullptr, &Utf8MarcRecordClass::MarcLeftToRightMarker},
    {"LTRE", nullptr, &Utf8MarcRecordClass::MarcLeftToRightEmbedding},
    {"RTLE", nullptr, &Utf8MarcRecordClass::MarcRightToLeftEmbedding},
    {"PDF", nullptr, &Utf8MarcRecordClass::MarcPopDirectionalFormatting},
    {"LTRO", nullptr, &Utf8MarcRecordClass::MarcLeftToRightOverride},
    {"RTLO", nullptr, &Utf8MarcRecordClass::MarcRightToLeftOverride},
};

std::string labelText(const char* label) { return std::string("<-") + label + "->"; }

}  // namespace

std::span<const DiacriticLabelRow> marc_record_internal::DiacriticLabelRows() { return kLabelRows; }

std::string Utf8MarcRecordClass::TranslateDiacriticsIntoLabels(const std::string& sText) {
  if (sText.empty()) return sText;
  // The rows' characters in the current encoding; the first row of a character wins.
  std::vector<std::pair<std::string, const char*>> rows;
  rows.reserve(std::size(kLabelRows));
  for (const LabelRow& row : kLabelRows) {
    std::string ch = row.plain ? std::string(row.plain) : (this->*row.getter)();
    if (!ch.empty()) rows.emplace_back(std::move(ch), row.label);
  }

  BackwardText t(sText);
  if (!isUtf8_) {
    // One byte at a time; multi-byte forms (escape sequences) are not rows of an 8-bit text.
    std::array<const char*, 256> byByte{};
    for (const auto& [ch, label] : rows)
      if (ch.size() == 1 && !byByte[static_cast<unsigned char>(ch[0])]) byByte[static_cast<unsigned char>(ch[0])] = label;
    for (auto p = static_cast<std::int32_t>(sText.size()); p >= 1; --p) {
      const char* label = byByte[static_cast<unsigned char>(t.at(p))];
      if (label) {
        t.put(labelText(label));
      } else {
        t.put(t.at(p));
      }
    }
    return t.finish();
  }

  std::int32_t p = static_cast<std::int32_t>(sText.size());
  std::string ch;
  while (p >= 1) {
    const std::int32_t q = stepBackOneCharacter(t, p, charObject_, ch);
    if (q < 1) break;
    const char* label = nullptr;
    const bool plainAscii = ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80 && ch != "_" && ch != "~" &&
                            ch != "^";
    for (const auto& [form, rowLabel] : rows) {
      if (plainAscii) break;
      if (form == ch) {
        label = rowLabel;
        break;
      }
    }
    if (label) {
      t.put(labelText(label));
    } else {
      t.put(ch);
    }
    p = q - 1;
  }
  return t.finish();
}
