// Element helpers of the XML renderings: quoting, tags, escaping and the element builder that
// joins a field's subfields into one element.
#include "marc/utf8_marc_record_class.h"
#include "marc/xml/xml_text.h"

namespace {

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool hasLowerLetter(std::string_view text) {
  for (char c : text)
    if (isLowerLetter(c)) return true;
  return false;
}

// The separator written before a taken subfield with this code.
std::string_view separatorFor(std::string_view separator, bool specification, char code) {
  const std::size_t at = separator.find(code);
  if (at != std::string_view::npos) {
    std::size_t end = at + 1;
    while (end < separator.size() && !isLowerLetter(separator[end])) ++end;
    return separator.substr(at + 1, end - at - 1);
  }
  return specification ? std::string_view(" ") : separator;
}

void trimXmlBlanksInPlace(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

}  // namespace

std::string Utf8MarcRecordClass::AddQuotes(const std::string& text) const {
  const std::string& quote = tables_.QuoteMark;
  std::string out;
  out.reserve(text.size() + 2 * quote.size() + 8);
  out += quote;
  xml_text::AppendEscaped(out, text, quote.empty() ? '"' : quote[0]);
  out += quote;
  return out;
}

std::string Utf8MarcRecordClass::XmlTags(const std::string& specification, const std::string& text) const {
  const std::string_view name = std::string_view(specification).substr(0, specification.find(' '));
  std::string out;
  out.reserve(specification.size() + name.size() + text.size() + 5);
  out += '<';
  out += specification;
  out += '>';
  out += text;
  out += "</";
  out += name;
  out += '>';
  return out;
}

std::string Utf8MarcRecordClass::XmlConditionText(const std::string& text) const {
  std::string out;
  out.reserve(text.size() + 16);
  xml_text::AppendEscaped(out, text, tables_.QuoteMark.empty() ? '"' : tables_.QuoteMark[0]);
  return out;
}

std::string Utf8MarcRecordClass::XmlElementFromSubfields(std::string sElement, std::int16_t iNonfilingCount,
                                                         const std::string& sTake, const std::string& sStop,
                                                         const std::string& sSeparator, bool bTrim,
                                                         bool bDropDisplayLabel) {
  const bool specification = hasLowerLetter(sSeparator);
  if (!sElement.empty() && sElement.front() == '<') sElement.erase(0, 1);
  if (!sElement.empty() && sElement.back() == '>') sElement.pop_back();

  std::string joined;
  std::string label;
  std::string nonSort;
  for (;;) {
    const std::string code = SfdCode();
    if (!code.empty() && !SfdDeleted() && sTake.find(code[0]) != std::string::npos) {
      const std::string text = SfdText();
      const std::size_t tab = text.find('\t');
      std::string content = text.substr(0, tab);
      if (tab == std::string::npos || bDropDisplayLabel)
        label.clear();
      else
        label = " displayLabel=" + AddQuotes(text.substr(tab + 1));
      if (iNonfilingCount > 0) {
        std::size_t split = 0;
        if (!IsUtf8()) {
          split = static_cast<std::size_t>(iNonfilingCount);
        } else {
          for (std::int16_t k = 0; k < iNonfilingCount && split < content.size(); ++k)
            split += static_cast<std::size_t>(charObject_.Utf8CharOctets(std::string_view(content).substr(split)));
        }
        if (split > content.size()) split = content.size();
        nonSort = content.substr(0, split);
        content.erase(0, split);
        iNonfilingCount = 0;
      }
      if (joined.empty()) {
        joined = std::move(content);
      } else {
        joined += separatorFor(sSeparator, specification, code[0]);
        joined += content;
      }
    }
    if (!SfdMoveNext()) break;
    const std::string next = SfdCode();
    if (!next.empty() && sStop.find(next[0]) != std::string::npos) {
      SfdMovePrev();
      break;
    }
  }
  if (joined.empty()) return {};
  if (bTrim && (sElement == "title" || sElement == "subTitle") && (joined.back() == ':' || joined.back() == '/')) {
    joined.pop_back();
    trimXmlBlanksInPlace(joined);
  }
  const std::string escaped = XmlConditionText(joined);
  if (sElement.empty()) return escaped;

  std::string out;
  out.reserve(escaped.size() + 2 * sElement.size() + label.size() + nonSort.size() + 32);
  if (!nonSort.empty()) out += "<nonSort>" + XmlConditionText(nonSort) + "</nonSort>";
  out += '<';
  out += sElement;
  out += label;
  out += '>';
  out += escaped;
  // Closing tags of the nested elements, the innermost first.
  std::size_t end = sElement.size();
  for (;;) {
    const std::size_t at = sElement.rfind("><", end == 0 ? 0 : end - 1);
    const std::size_t start = (at == std::string::npos || at >= end) ? 0 : at + 2;
    const std::string_view piece = std::string_view(sElement).substr(start, end - start);
    out += "</";
    out += piece.substr(0, piece.find(' '));
    out += '>';
    if (start == 0) break;
    end = at;
  }
  return out;
}
