// Record display: the loaded record as one display text (a head, then one line per field), the
// raw display, and the breaking of long lines for the printer.
#include <cmath>
#include <string_view>

#include "marc/display/utf8_marc_record_display_internal.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/error.h"
#include "platform/printer.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kRtfLineEnd = "\\par ";
constexpr std::string_view kControlGap = "     ";

bool isRtfOutput(std::int32_t output) { return output == 10 || output == 11 || output == 13 || output == 14; }

// A 16-bit product of the font size, as the document writes it; raises 6 when it overflows.
std::string sizeWord(std::int16_t points, std::int32_t factor) {
  const std::int32_t value = factor * static_cast<std::int32_t>(points);
  if (value > 32767 || value < -32768) platform::raiseOverflow();
  return std::to_string(value);
}

constexpr std::string_view kRtfDocumentHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\formshade\\deflang1033"
    "{\\stylesheet {\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 Normal;}{\\*\\cs10 \\additive "
    "\\ssemihidden Default Paragraph Font;}{\\*\\ts11\\tsrowd\\trftsWidthB3\\trpaddl108\\trpaddr108\\trpaddfl3"
    "\\trpaddft3\\trpaddfb3\\trpaddfr3\\trcbpat1\\trcfpat1\\tblind0\\tblindtype3\\tscellwidthfts0\\tsvertalt\\tsbrdrt"
    "\\tsbrdrl\\tsbrdrb\\tsbrdrr\\tsbrdrdgl\\tsbrdrdgr\\tsbrdrh\\tsbrdrv \\ql \\li0\\ri0\\widctlpar\\wrapdefault"
    "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\fs20\\lang1024\\langfe1024\\cgrid\\langnp1024"
    "\\langfenp1024 \\snext11 \\ssemihidden Normal Table;}}"
    "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}{\\f1\\fmodern\\frpq1\\fcharset0 Courier New;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
    "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
    "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
    "\\red225\\green255\\blue225;\\red225\\green255\\blue225;}"
    "\\viewkind4\\uc1\\pard\\plain \\ql \\fi-";
constexpr std::string_view kRtfParagraph =
    "\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin360\\itap0\\lang1033\\langfe1033"
    "\\cgrid\\langnp1033\\langfenp1033\\f1\\fs";

}  // namespace

std::string Utf8MarcRecordClass::TextFormatted(std::int32_t iOutput, std::int32_t iFixedFieldFormat,
                                               const std::string& sTagList, const bool& bIncludeRtfWrapper,
                                               std::int16_t iRtfFontSizeInPoints) {
  const bool rtf = isRtfOutput(iOutput) && bIncludeRtfWrapper;
  const std::string_view lineEnd = isRtfOutput(iOutput) ? kRtfLineEnd : kCrLf;
  const bool filter = !sTagList.empty();
  // The size words are checked before the cursor moves, so an overflow leaves it in place.
  std::string halfPoints;
  std::string indent;
  if (rtf) {
    halfPoints = sizeWord(iRtfFontSizeInPoints, 2);
    indent = sizeWord(iRtfFontSizeInPoints, 100);
  }
  const std::int16_t saved = fldPointer_;

  std::string text;
  if (iOutput == 3) {
    if (!filter || sTagList.find("000") != std::string::npos) {
      text += " 000";
      text += kControlGap;
      text += leader_;
    }
  } else if ((!filter || sTagList.find("008") != std::string::npos) && FldFindFirst("008", "")) {
    std::string prepared = FldText();
    for (char& c : prepared)
      if (c == kFill) c = '?';
    text += FixedFieldBlock(iFixedFieldFormat, leader_, marcRecordFormat_, prepared, lineEnd, rtf);
  }
  if (rtf) {
    text += "\\f0\\fs";
    text += halfPoints;
    text += " \\f0";
  }

  static const std::string allSubfields(kDisplaySubfields);
  const bool skipDeleted = true;
  if (FldMoveTop()) {
    while (FldMoveNext(skipDeleted)) {
      if (FldDeleted()) continue;
      const FldEntry& f = cur();
      if (filter && sTagList.find(f.Tag) == std::string::npos) continue;
      const std::int16_t index = fldPointer_;
      const std::string tag = f.Tag;
      if (tag == "008") {
        if (iOutput == 3) {
          text += lineEnd;
          text += ' ';
          text += tag;
          text += kControlGap;
          text += Marc2HexDisplay(FldText());
        }
      } else if (tag < "010") {
        text += lineEnd;
        if (rtf) {
          text += " \\f1 ";
          text += tag;
          text += "     \\f0 ";
        } else {
          text += FldChanged() ? '*' : ' ';
          text += tag;
          text += kControlGap;
        }
        text += Marc2HexDisplay(FldText());
      } else {
        text += lineEnd;
        if (rtf) {
          text += " \\f1 ";
        } else {
          text += FldChanged() ? '*' : ' ';
        }
        text += tag;
        text += ':';
        text += FldInd();
        text += rtf ? ": \\f0 " : ": ";
        text += FldTextFormatted(iOutput, false, 10, allSubfields, "");
      }
      setFldPointer(index);
    }
  }

  std::string out;
  if (rtf) {
    out.reserve(text.size() + 2048);
    out += kRtfDocumentHead;
    out += indent;
    out += "\\li";
    out += indent;
    out += kRtfParagraph;
    out += halfPoints;
    out += ' ';
    out += text;
    out += "\\par}";
  } else {
    out = std::move(text);
  }
  setFldPointer(saved);
  return out;
}

std::string Utf8MarcRecordClass::TextRaw() {
  const bool wrapper = true;
  return TextFormatted(3, 2, "", wrapper, 10);
}

// Breaks at the last delimiter, "|", blank or "-" from position 150 down to 40 before which the
// text fits, else hard at 60 (before the character holding octet 60 in UTF-8 mode). A break
// that leaves the rest as it was ends the loop with the rest as the last line.
std::string Utf8MarcRecordClass::BreakLongLinesForPrinter(const std::string& sIn) {
  const platform::TextMeasurer& printer = platform::printer();
  const double width = std::nearbyint(printer.PrintableWidth());
  const auto fits = [&](std::string_view s) { return printer.TextWidth(s) < width; };
  std::string result;
  const auto appendLine = [&result](std::string_view line) {
    if (!result.empty()) result += kCrLf;
    result += line;
  };
  std::string rest = sIn;
  for (;;) {
    if (rest.size() < 150 && fits(rest)) {
      appendLine(rest);
      return result;
    }
    std::size_t breakAt = 0;  // 1-based position of the break character
    for (std::size_t p = std::min<std::size_t>(150, rest.size()); p >= 40; --p) {
      const char c = rest[p - 1];
      if ((c == kFill || c == ' ' || c == '-' || c == kDelimiter) && fits(std::string_view(rest).substr(0, p - 1))) {
        breakAt = p;
        break;
      }
    }
    std::string next;
    std::size_t cut = 0;
    if (breakAt > 0) {
      cut = breakAt - 1;
      next = "        " + platform::Trim(std::string_view(rest).substr(breakAt));
    } else {
      cut = isUtf8_ ? static_cast<std::size_t>(Utf8CharClass::Utf8CharFindFirstOctet(rest, 60) - 1) : 60;
      cut = std::min(cut, rest.size());
      next = "     " + platform::Trim(std::string_view(rest).substr(cut));
    }
    if (next == rest) {
      appendLine(rest);
      return result;
    }
    appendLine(std::string_view(rest).substr(0, cut));
    rest = std::move(next);
  }
}
