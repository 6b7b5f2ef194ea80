// Field and subfield display: the current field or subfield in one of the output styles.
#include "marc/display/utf8_marc_record_display_internal.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

bool listHas(std::string_view list, std::string_view code) {
  return !code.empty() && list.find(code) != std::string_view::npos;
}

constexpr std::string_view kProposalLeftOut = "0123456789w";

}  // namespace

std::string Utf8MarcRecordClass::FldTextWithOnlyCertainSubfields(const std::string& sSubfieldsToInclude,
                                                                 const std::string& sSubfieldsToExclude) const {
  if (!hasField()) return {};
  const FldEntry& f = cur();
  if (f.IsControl)
    return f.FirstSfd >= 0 ? f.Subfields[static_cast<std::size_t>(f.FirstSfd)].Text : std::string();
  const std::string_view include = sSubfieldsToInclude.empty() ? kDisplaySubfields : sSubfieldsToInclude;
  std::string out;
  for (std::int16_t i = f.FirstSfd; i >= 0 && i <= f.SfdHigh;) {
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted && !listHas(sSubfieldsToExclude, s.Code) && listHas(include, s.Code)) {
      out += kDelimiter;
      out += s.Code;
      out += s.Text;
    }
    i = s.NextSfd;
  }
  return out;
}

// Every subfield of the field, deleted ones included, except 0-9 and w, in the proposal notation
// with plain parentheses.
std::string Utf8MarcRecordClass::FldTextProposal() {
  std::string text;
  if (SfdMoveFirst()) {
    while (sfdWasFound_) {
      const SfdEntry& s = curSfd();
      if (!listHas(kProposalLeftOut, s.Code)) {
        text += kDelimiter;
        text += s.Code;
        text += s.Text;
      }
      SfdMoveNext();
    }
  }
  std::string out = Marc2SacoProposal(text);
  out = ReplaceCharacters(out, "{(}", "(", false);
  return ReplaceCharacters(out, "{)}", ")", false);
}

// Blank, delimiter, code, blank and the stored normalized form of every subfield that counts
// (an empty include list counts none), trimmed.
std::string Utf8MarcRecordClass::FldTextNormalizedForms(bool naco, const std::string& sSubfieldsToInclude,
                                                        const std::string& sSubfieldsToExclude) {
  std::string text;
  if (SfdMoveFirst()) {
    while (sfdWasFound_) {
      const SfdEntry& s = curSfd();
      if (listHas(sSubfieldsToInclude, s.Code) && !listHas(sSubfieldsToExclude, s.Code)) {
        text += ' ';
        text += kDelimiter;
        text += s.Code;
        text += ' ';
        text += naco ? sfdNormNacoOf(cur(), s) : sfdNormOf(cur(), s);
      }
      SfdMoveNext();
    }
  }
  return platform::Trim(text);
}

std::string Utf8MarcRecordClass::FldTextFormatted(std::int32_t iOutput, bool bIncludeRtfWrapper,
                                                  std::int16_t iRtfFontSizeInPoints,
                                                  const std::string& sSubfieldsToInclude,
                                                  const std::string& sSubfieldsToExclude) {
  if (!hasField()) return {};
  if (iOutput == 5) iOutput = FldTag() == "880" ? 3 : 0;
  if (iOutput < 0 || iOutput > 14 || iOutput == 6) return {};
  const auto base = [&] {
    return AddSpacesAroundDelimiters(FldTextWithOnlyCertainSubfields(sSubfieldsToInclude, sSubfieldsToExclude));
  };
  const auto wrap = [&](std::string rtf) {
    return bIncludeRtfWrapper ? rtfDocument(rtf, iRtfFontSizeInPoints) : rtf;
  };
  const std::int32_t flavor1 = 1;
  const std::int32_t flavor2 = 2;
  const std::int32_t flavor9 = 9;
  switch (iOutput) {
    case 0:
      return Marc2HexDisplay(RemoveDelimiters(base(), "|"));
    case 1:
      return platform::Trim(Marc2MsoftAscii(RemoveRepeatedCharacters(RemoveDelimiters(base(), "|"), " "), flavor1));
    case 2:
      return Marc2MsoftAscii(RemoveDelimiters(base(), "|"), flavor2);
    case 3:
      return ReplaceCharacters(base(), MarcDelimiter(), "|", false);
    case 4:
      return FldTextProposal();
    case 7:
    case 8: {
      std::string text = Marc2MsoftAscii(RemoveRepeatedCharacters(RemoveDelimiters(base(), ""), " "), flavor1);
      return iOutput == 8 ? platform::Trim(text) : text;
    }
    case 9:
      return Marc2MsoftAscii(RemoveDelimiters(base(), "|"), flavor9);
    case 10:
      return wrap(TranslateMarc2RTF(base(), false, iRtfFontSizeInPoints));
    case 11:
      return wrap(TranslateMarc2RTF(TranslateDiacriticsIntoLabels(base()), false, iRtfFontSizeInPoints));
    case 12:
      return wrap(platform::Trim(
          TranslateMarc2RTF(RemoveRepeatedCharacters(RemoveDelimiters(base(), ""), " "), false, iRtfFontSizeInPoints)));
    case 13:
    case 14:
      return wrap(TranslateMarc2RTF(FldTextNormalizedForms(iOutput == 13, sSubfieldsToInclude, sSubfieldsToExclude),
                                    false, iRtfFontSizeInPoints));
    default:
      return {};
  }
}

std::string Utf8MarcRecordClass::SfdTextFormatted(const std::int32_t& iOutput) {
  if (!hasSubfield() || sfdTopArmed_) return {};
  std::int32_t style = iOutput;
  if (style == 5) style = FldTag() == "880" ? 3 : 0;
  const std::int32_t flavor1 = 1;
  const std::int32_t flavor2 = 2;
  const std::int32_t flavor9 = 9;
  switch (style) {
    case 0:
      return Marc2HexDisplay(RemoveDelimiters(AddSpacesAroundDelimiters(SfdText()), "|"));
    case 1:
      return Marc2MsoftAscii(RemoveDelimiters(AddSpacesAroundDelimiters(SfdText()), "|"), flavor1);
    case 2:
      return Marc2MsoftAscii(RemoveDelimiters(AddSpacesAroundDelimiters(SfdText()), "|"), flavor2);
    case 3:
      return ReplaceCharacters(AddSpacesAroundDelimiters(SfdText()), MarcDelimiter(), "|", false);
    case 4:
      return FldTextProposal();
    case 7:
      return Marc2PlainText(SfdText());
    case 8:
      return Marc2MsoftAscii(RemoveDelimiters(AddSpacesAroundDelimiters(SfdText()), ""), flavor1);
    case 9:
      return Marc2MsoftAscii(RemoveDelimiters(AddSpacesAroundDelimiters(SfdText()), "|"), flavor9);
    default:
      return {};
  }
}
