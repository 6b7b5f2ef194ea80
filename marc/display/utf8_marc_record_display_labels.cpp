// TranslateLabelsIntoDiacritics: every "<-label->" of the label table back to its character in the
// record's encoding; unknown labels stay.
#include <algorithm>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_diacritic_labels.h"

using namespace marc_record_internal;

namespace {

constexpr std::string_view kOpen = "<-";
constexpr std::string_view kClose = "->";

// The row whose label is `label`, or nullptr.
const DiacriticLabelRow* rowOfLabel(std::string_view label) {
  for (const DiacriticLabelRow& row : DiacriticLabelRows())
    if (label == row.label) return &row;
  return nullptr;
}

std::size_t longestLabel() {
  std::size_t n = 0;
  for (const DiacriticLabelRow& row : DiacriticLabelRows()) n = std::max(n, std::string_view(row.label).size());
  return n;
}

}  // namespace

// The walk goes from the last position to the first over the text as changed so far. The text
// from the current position on is kept reversed in `done`, so a replacement is a pop and a push;
// the search for "->" stops where no label could end, which keeps the pass linear.
std::string Utf8MarcRecordClass::TranslateLabelsIntoDiacritics(const std::string& sText) {
  static const std::size_t kLongest = longestLabel();
  std::string done;
  done.reserve(sText.size());
  std::string inner;
  for (std::size_t p = sText.size(); p-- > 0;) {
    done += sText[p];
    if (sText[p] != '<' || done.size() < 2 || done[done.size() - 2] != '-') continue;
    // The first "->" from this "<-" on, within reach of the longest label.
    const std::size_t n = done.size();
    std::size_t close = 0;  // offset of the "-" of "->" from the "<"
    for (std::size_t k = 1; k + 2 <= n && k <= kOpen.size() + kLongest; ++k) {
      if (done[n - 1 - k] == '-' && done[n - 2 - k] == '>') {
        close = k;
        break;
      }
    }
    if (close == 0) continue;
    inner.clear();
    for (std::size_t k = 2; k < close; ++k) inner += done[n - 1 - k];
    const DiacriticLabelRow* row = rowOfLabel(inner);
    if (!row) continue;
    const std::string character = row->plain ? std::string(row->plain) : (this->*row->getter)();
    done.resize(n - (close + kClose.size()));
    done.append(character.rbegin(), character.rend());
  }
  return std::string(done.rbegin(), done.rend());
}
