// Punctuation before appended subfields, the listed-subfield split and the $v/$x coding.
#include <string>
#include <string_view>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "platform/runtime.h"

namespace CorrectionReceiver2 {
namespace {

using CorrectionText::kDelimiter;
constexpr std::string_view kTerminalSet = "':;<>?,./+=_-()*&^%$#@!";
// The wider set adds square brackets and the backslash to the terminal set.
constexpr std::string_view kExtendedSet = "':;<>?,./+=_-()*&^%$#@![]\\";

// An empty heading has no last character: a set test counts as met, a character test not.
bool endsInSet(const std::string& heading, std::string_view set) {
  return heading.empty() || set.find(heading.back()) != std::string_view::npos;
}
bool endsWith(const std::string& heading, char c) { return !heading.empty() && heading.back() == c; }

// Punctuation that the code of the first appended subfield asks for.
std::string punctuationFor(const std::string& tag, const std::string& heading, const std::string& code,
                           bool seriesField) {
  const std::string tail = CorrectionText::tagTail(tag);
  const char first = tag.empty() ? ' ' : tag[0];
  // An unset ISBD option counts as off.
  const bool isbd = State().IsbdPunctuation.value_or(false);
  // The rules are tried in order and the first match decides. Each rule gives nothing when the
  // heading already ends in its mark.
  if (code == "4") return endsInSet(heading, kExtendedSet) ? "" : ".";
  if (code == "b" && tail == "10") return endsWith(heading, '.') ? "" : ".";
  if ((code == "c" || code == "d") && tail == "00") return endsWith(heading, ',') ? "" : ",";
  if (code == "m") return endsWith(heading, ',') ? "" : ",";
  if (code == "o") return endsInSet(heading, kExtendedSet) ? "" : ";";
  if (code == "l" || code == "k" || code == "t") return endsWith(heading, '.') || endsWith(heading, '-') ? "" : ".";
  if (code == "e" && tail == "11") return endsWith(heading, '.') ? "" : ".";
  if (code == "e" && (tail == "00" || tail == "10")) return endsWith(heading, ',') || endsWith(heading, '-') ? "" : ",";
  if (code == "v" && (first == '4' || first == '8')) {
    // With ISBD on and a tag starting with '4', "Series" becomes "Series ;" before $v, and
    // "Series;" is left as it is.
    if (isbd) return endsWith(heading, ';') ? "" : " ;";
    return endsWith(heading, ',') ? "" : ",";
  }
  // The rules for $n, $p and $x apply only when the tag tail is "30" or the field is a series
  // field.
  if (tail == "30" || seriesField) {
    if ((code == "n" && tail != "11") || code == "p") return endsWith(heading, '.') || endsWith(heading, ',') ? "" : ".";
    if (code == "x" && first != '6') return endsWith(heading, ',') ? "" : ",";
  }
  return {};
}

// The characters after each delimiter, in order.
std::string codeSequence(const std::string& text) {
  // Writing the delimiter as $, "$aX$vY" gives "av". A delimiter in the last position adds no
  // code.
  std::string codes;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == kDelimiter) codes += text[i + 1];
  return codes;
}

}  // namespace

std::string AppendRestWithPunctuation(const std::string& tag, const std::string& heading, std::string& rest,
                                      const std::string& code, bool nameTitle, bool seriesField) {
  if (rest.empty()) {
    const char first = tag.empty() ? ' ' : tag[0];
    // With no rest, a heading whose tag starts with 1, 6, 7 or 8, and which is not a name-title,
    // gets a closing period unless it already ends in the terminal set. An empty heading counts as
    // so ending and stays empty.
    if (!nameTitle && (first == '1' || first == '6' || first == '7' || first == '8') && !endsInSet(heading, kTerminalSet))
      return heading + ".";
    return heading;
  }
  std::string result = heading + punctuationFor(tag, heading, code, seriesField) + kDelimiter + code + rest;
  // The caller's pending rest is cleared, so it is appended only once.
  rest.clear();
  return result;
}

void SplitOffListedSubfields(std::string& field, const std::string& codes, std::string& removedCodes,
                             std::string& removedKey) {
  std::size_t start = field.find(std::string{kDelimiter, 'a'});
  if (start == std::string::npos) start = field.find(std::string{kDelimiter, 'k'});
  // Any text before the first $a, or before $k when there is no $a, is dropped.
  if (start != std::string::npos && start > 0) field.erase(0, start);
  if (field.empty()) return;
  const std::string titleMark{kDelimiter, 't'};
  // Delimiters are visited from last to first, so erasing a subfield never moves those still to be
  // visited.
  for (std::size_t b = field.rfind(kDelimiter); b != std::string::npos; b = b == 0 ? std::string::npos : field.rfind(kDelimiter, b - 1)) {
    if (b + 1 >= field.size()) continue;
    const char q = field[b + 1];
    // The first $t is searched for again on every pass, because an earlier pass may have erased
    // it.
    const std::size_t title = field.find(titleMark);
    const bool titleBefore = title != std::string::npos && title < b;
    const bool listed = codes.find(q) != std::string::npos;
    // A listed code is removed, except $n after a $t. An unlisted code is removed only when it is
    // $k after a $t.
    const bool remove = listed ? !(q == 'n' && titleBefore) : (q == 'k' && titleBefore);
    if (!remove) continue;
    const std::size_t next = field.find(kDelimiter, b + 1);
    const std::size_t end = next == std::string::npos ? field.size() : next;
    const std::string text = platform::Trim(std::string_view(field).substr(b + 2, end - b - 2));
    field.erase(b, end - b);
    // Adding each code at the front keeps the removed codes in field order, even though the walk
    // runs backwards.
    removedCodes.insert(0, 1, q);
    // The key is overwritten on each removal, so it ends up holding the first removed subfield in
    // the field.
    removedKey = std::string(1, kDelimiter) + platform::Trim(CorrectionText::normForm(RecordObject(), text));
  }
}

std::string RestoreVXCoding(const std::string& oldText, const std::string& newText) {
  if (!State().PreserveVXCodingDuringChange) return newText;
  std::string oldCodes = codeSequence(oldText);
  // Old text that does not start with a delimiter counts as having an implicit $a first.
  if (oldText.empty() || oldText[0] != kDelimiter) oldCodes.insert(0, "a");
  const std::string newCodes = codeSequence(newText);
  // Codes are swapped back only when both texts have the same number of subfields and the codes
  // differ.
  if (oldCodes.size() != newCodes.size() || oldCodes == newCodes) return newText;
  std::string result = newText;
  std::size_t k = 0;
  // This loop meets delimiters exactly as codeSequence does, so k stays within both code strings.
  for (std::size_t i = 0; i + 1 < result.size(); ++i) {
    if (result[i] != kDelimiter) continue;
    // Old "$aA$vB" with new "$aA$xB" gives "$aA$vB". Only v and x are swapped back, and every
    // other code keeps its new value.
    if (oldCodes[k] == 'v' && newCodes[k] == 'x') result[i + 1] = 'v';
    else if (oldCodes[k] == 'x' && newCodes[k] == 'v') result[i + 1] = 'x';
    ++k;
  }
  return result;
}

}  // namespace CorrectionReceiver2
