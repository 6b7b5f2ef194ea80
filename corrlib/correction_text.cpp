#include "corrlib/correction_text.h"

#include <algorithm>

#include "charset/unicode_property_tables.h"
#include "corrlib/correction_receiver2.h"
#include "platform/runtime.h"

namespace CorrectionText {

std::string normForm(Utf8MarcRecordClass& record, const std::string& text) {
  if (!record.IsUtf8() || isAscii(text)) return record.NormString(text, true);
  std::string decomposed;
  decomposed.reserve(text.size() + text.size() / 2);
  unicode_tables::appendCanonicalDecomposition(text, decomposed);
  return record.NormString(decomposed, true);
}

std::string comparisonForm(const std::string& text) {
  return platform::Trim(normForm(CorrectionReceiver2::RecordObject(), text));
}

std::vector<Subfield> subfieldsOf(std::string_view text) {
  std::vector<Subfield> out;
  for (std::size_t p = text.find(kDelimiter); p != std::string_view::npos;) {
    const std::size_t next = text.find(kDelimiter, p + 1);
    const char code = p + 1 < text.size() ? text[p + 1] : ' ';
    const std::size_t start = std::min(text.size(), p + 2);
    out.push_back({code, std::string(text.substr(start, next == std::string_view::npos ? std::string_view::npos
                                                                                          : next - start))});
    p = next;
  }
  return out;
}

std::string joined(const std::vector<Subfield>& subfields) {
  std::string text;
  for (const Subfield& s : subfields) {
    text += kDelimiter;
    text += s.Code;
    text += s.Text;
  }
  return text;
}

}  // namespace CorrectionText
