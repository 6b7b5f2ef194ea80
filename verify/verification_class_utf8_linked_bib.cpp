// VerificationClassUtf8: a heading against the fields of a linked bibliographic record.

#include "platform/runtime.h"
#include "verify/verification_class_utf8.h"

void VerificationClassUtf8::CompareHeadingWithLinkedBibRecord(const HeadingEntry& entry, std::string& code,
                                                              const std::string& /*kind*/, bool /*typeMismatch*/,
                                                              const std::string& /*characterSet*/,
                                                              std::string& codeText) {
  Utf8MarcRecordClass& linked = secondWorkRecord_;
  const std::string delimiter = recordObject_.MarcDelimiter();
  code.clear();
  const bool nameTitle = entry.Raw.find(delimiter + "t") != std::string::npos;
  std::string kinds = entry.TagAdjusted.str().substr(1, 2);
  if (kinds == "30") kinds = "30 40";

  const std::string leader18 = linked.GetLeaderValue(18, 1);
  codeText = leader18 == recordObject_.MarcFill() ? "?" : leader18 == " " ? "_" : leader18;

  std::string tag, indicators, text;
  for (bool more = linked.FldMoveFirst(true); more; more = linked.FldMoveNext(true)) {
    tag = linked.FldTag();
    if (tag.empty() || std::string_view("14678").find(tag[0]) == std::string_view::npos) continue;
    linked.FldGetInfo(tag, indicators, text);
    text = linked.RemoveNonfilingCharacters("B", tag, indicators, text);
    if (tag[0] == '1' && nameTitle) {
      // The name joined with the title of the first 24X ($a, $n, $p).
      const std::int16_t saved = linked.FldPointer();
      if (!linked.FldFindFirst("24", "")) return;
      std::string titleTag, titleIndicators, titleText;
      linked.FldGetInfo(titleTag, titleIndicators, titleText);
      std::string title;
      for (bool sub = linked.SfdMoveFirst(); sub; sub = linked.SfdMoveNext()) {
        const std::string c = linked.SfdCode();
        if (c == "a" || c == "n" || c == "p") title += delimiter + c + linked.SfdText();
      }
      title = linked.RemoveNonfilingCharacters("B", titleTag, titleIndicators, title);
      linked.setFldPointer(saved);
      text += delimiter + "t" + (title.size() > delimiter.size() + 1 ? title.substr(delimiter.size() + 1) : std::string());
    }

    // Subfield by subfield: delimiter, code and normalized text, until the NACO form is met.
    std::string accumulated;
    std::size_t at = 0;
    while (at < text.size() && text.compare(at, delimiter.size(), delimiter) == 0 &&
           at + delimiter.size() < text.size()) {
      const char c = text[at + delimiter.size()];
      const std::size_t start = at + delimiter.size() + 1;
      const std::size_t next = text.find(delimiter, start);
      const std::string subfield =
          platform::Trim(std::string_view(text).substr(start, next == std::string::npos ? std::string::npos : next - start));
      at = next == std::string::npos ? text.size() : next;
      if (c < 'a' || c > 'z') continue;
      const std::size_t comma = subfield.find(',');
      accumulated += delimiter + std::string(1, c);
      if (c == 'a' && comma != std::string::npos && comma + 1 < subfield.size()) {
        accumulated += recordObject_.NormString(subfield.substr(0, comma), true) + ", " +
                       recordObject_.NormString(subfield.substr(comma + 1), true);
      } else {
        accumulated += recordObject_.NormString(subfield, true);
      }
      if (accumulated != entry.NacoForm) continue;
      const bool more = next != std::string::npos && next + delimiter.size() < text.size();
      if (tag.compare(1, 2, "00") == 0 && more &&
          std::string_view("abcdgq").find(text[next + delimiter.size()]) != std::string_view::npos)
        continue;
      code = kinds.find(tag.substr(1, 2)) != std::string::npos ? "+" : "?";
      return;
    }
  }
}
