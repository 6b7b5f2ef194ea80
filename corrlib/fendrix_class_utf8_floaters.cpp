// The old heading's match pattern applied to the rest of a matched field: floating
// subdivisions and fixed subfields taken off the rest and saved for the new field.
#include <string>
#include <vector>

#include "corrlib/correction_receiver2.h"
#include "corrlib/correction_text.h"
#include "corrlib/fendrix_class_utf8.h"
#include "platform/events.h"
#include "platform/runtime.h"

namespace {

using CorrectionText::kDelimiter;

// A code containing "*" accepts a subfield of any code.
bool anyCode(const PatternToken& token) { return token.Code.find('*') != std::string::npos; }

}  // namespace

// Without any flag the comparison is exact. Otherwise the flags are tried in this order: inside,
// end, start. For example, key "hist" with KeyLength 4 and MatchEnd matches "art hist". A negative
// KeyLength counts as 0.
bool FendrixClassUtf8::TokenTextMatches(const PatternToken& token, const PatternSubfield& subfield) {
  const std::string& k = token.TextKey;
  const std::string& t = subfield.Norm;
  const std::size_t n = static_cast<std::size_t>(std::max<std::int16_t>(token.KeyLength, 0));
  // A condition with "*" at one end compares that end only, also where the analysis left the
  // wildcard flag off (a prefix without a boundary character).
  if (!(token.HasWildcard || token.MatchInside || token.MatchEnd || token.MatchStart)) return t == k;
  if (token.MatchInside) return t.find(k) != std::string::npos;
  if (token.MatchEnd) return t.size() >= n && t.compare(t.size() - n, n, k) == 0;
  if (token.MatchStart) return t.size() >= n && t.compare(0, n, k) == 0;
  return false;
}

// The text is compared exactly here, whatever the token's match flags are.
bool FendrixClassUtf8::TokenMatchesSubfield(const PatternToken& token, const PatternSubfield& subfield) {
  if (anyCode(token)) return true;
  std::string codes = token.Code, code = subfield.Code;
  if (!PFHOF_DoSubfieldCodesMatch(codes, code)) return false;
  return !token.HasText || token.TextKey == subfield.Norm;
}

// Walks the OldPattern tokens over the subfields of the rest of the field and saves what the
// tokens take into SavedSubfields. It returns 1 when the pattern does not fit. On a fit it returns
// 0, writes the taken subfields to sSkippedSubfields and leaves the untaken remainder in sNextSfc
// and sBibField.
std::int16_t FendrixClassUtf8::PrivateFendrixHandleOldFloaters(std::string& /*sSfc*/, std::string& sNextSfc,
                                                               std::string& /*sSubfield*/, std::string& sBibField,
                                                               std::string& sSkippedSubfields,
                                                               std::string& /*sFloatingSubfields*/) {
  CorrectionRequestState& s = S();
  // The saved subfields are cleared on every call, including the early returns.
  s.SavedSubfields.Clear();
  const PatternTokenList& tokens = s.OldPattern;
  if (tokens.Count() == 0) return 0;
  // A non-empty pattern cannot fit an empty rest.
  if (sBibField.empty()) return 1;

  // The rest cut into subfields.
  Utf8MarcRecordClass& record = CorrectionReceiver2::RecordObject();
  std::vector<PatternSubfield> list;
  {
    std::size_t p = sBibField.find(kDelimiter);
    // The text before the first delimiter takes the code from sNextSfc. For example, "x" with
    // "History\x1fzFrance" gives x History and z France.
    list.push_back({sNextSfc, sBibField.substr(0, p), {}});
    while (p != std::string::npos) {
      const std::size_t next = sBibField.find(kDelimiter, p + 1);
      // A delimiter at the very end gives an entry with a blank code.
      const std::string code = p + 1 < sBibField.size() ? sBibField.substr(p + 1, 1) : std::string(" ");
      const std::size_t start = std::min(sBibField.size(), p + 2);
      list.push_back({code, sBibField.substr(start, next == std::string::npos ? std::string::npos : next - start), {}});
      p = next;
    }
    // Norm is taken before the last entry's final period is dropped, so only its Text loses the
    // period.
    for (PatternSubfield& sf : list) sf.Norm = platform::Trim(CorrectionText::normForm(record, sf.Text));
    std::string& last = list.back().Text;
    if (!last.empty() && last.back() == '.') last.pop_back();
  }

  std::string skipped;
  const auto take = [&](std::size_t i, const std::string& group) {
    skipped += std::string(1, kDelimiter) + list[i].Code + list[i].Text;
    PatternToken& saved = s.SavedSubfields.Append();
    saved.Text = list[i].Text;
    saved.Code = list[i].Code;
    saved.Group = group;
  };
  const auto hasCode = [&](const PatternToken& token, std::size_t i) {
    if (i >= list.size()) return false;
    std::string codes = token.Code, code = list[i].Code;
    return PFHOF_DoSubfieldCodesMatch(codes, code);
  };
  const std::size_t count = static_cast<std::size_t>(tokens.Count());
  std::size_t position = 0, index = 0;
  // Takes subfields from i on until one that the token after `index` accepts, which becomes
  // the position; false when none follows.
  const auto takeUntilNextAccepts = [&](std::size_t i) {
    // Callers call this only when a token follows index.
    const PatternToken& next = tokens[static_cast<std::int16_t>(index + 1)];
    for (; i < list.size(); ++i) {
      if (TokenMatchesSubfield(next, list[i])) {
        position = i;
        return true;
      }
      take(i, next.Group);
    }
    return false;
  };
  // A token for any code, zero or more, from subfield i on.
  const auto anyZeroOrMore = [&](std::size_t i) {
    // With no subfields left, the token is simply done. If the next token accepts this subfield,
    // both tokens are consumed. Otherwise this subfield is taken, and a last token takes every
    // remaining subfield.
    const PatternToken& token = tokens[static_cast<std::int16_t>(index)];
    if (i >= list.size()) {
      position = i;
      ++index;
      return true;
    }
    if (index + 1 < count && TokenMatchesSubfield(tokens[static_cast<std::int16_t>(index + 1)], list[i])) {
      position = i + 1;
      index += 2;
      return true;
    }
    take(i, token.Group);
    if (index + 1 >= count) {
      for (std::size_t j = i + 1; j < list.size(); ++j) take(j, token.Group);
      position = list.size();
      ++index;
      return true;
    }
    if (!takeUntilNextAccepts(i + 1)) return false;
    ++position;
    index += 2;
    return true;
  };

  while (index < count) {
    platform::doEvents();
    const PatternToken& token = tokens[static_cast<std::int16_t>(index)];
    // With no subfields left, every remaining token must be excluded or an optional code-only
    // token (Count 0). Any other token clears the rest and fails.
    if (position >= list.size()) {
      for (std::size_t i = index; i < count; ++i) {
        const PatternToken& rest = tokens[static_cast<std::int16_t>(i)];
        if (!(rest.Excluded || (!rest.HasText && rest.Count == 0))) {
          sNextSfc.clear();
          sBibField.clear();
          return 1;
        }
      }
      break;
    }
    if (!anyCode(token) && hasCode(token, position)) {
      if (token.Excluded) return 1;
      if (token.HasText) {
        // Capture decides whether the matched subfield is saved; position advances either way.
        if (!TokenTextMatches(token, list[position])) return 1;
        if (token.Capture) take(position, token.Group);
        ++position;
        ++index;
      } else if (token.Count == 0 || token.Count == 1 || token.Count == 2) {
        const std::size_t needed = token.Count == 0 ? 1 : static_cast<std::size_t>(token.Count);
        if (needed == 2 && !hasCode(token, position + 1)) return 1;
        for (std::size_t i = 0; i < needed; ++i) take(position + i, token.Group);
        position += needed;
        if (token.Count == 0 || token.OrMore) {
          while (hasCode(token, position)) take(position++, token.Group);
        } else if (hasCode(token, position)) {
          return 1;
        }
        ++index;
      } else {
        return 1;
      }
    } else if (!anyCode(token)) {
      // An excluded code that is absent is satisfied, and a required one fails. An optional
      // code-only token is skipped, and when the next token does not accept this subfield,
      // subfields are taken until one that it accepts.
      if (token.Excluded) {
        ++index;
      } else if (token.HasText || token.Count != 0) {
        return 1;
      } else if (index + 1 < count) {
        if (TokenMatchesSubfield(tokens[static_cast<std::int16_t>(index + 1)], list[position])) {
          ++index;
        } else {
          take(position, tokens[static_cast<std::int16_t>(index + 1)].Group);
          if (!takeUntilNextAccepts(position + 1)) return 1;
          ++index;
        }
      } else {
        ++index;
      }
    } else if (token.Count == 1 || token.Count == 2) {
      const std::size_t needed = static_cast<std::size_t>(token.Count);
      if (position + needed > list.size()) return 1;
      for (std::size_t i = 0; i < needed; ++i) take(position + i, token.Group);
      if (!token.OrMore) {
        position += needed;
        ++index;
      } else if (!anyZeroOrMore(position + needed)) {
        return 1;
      }
    } else {
      if (token.Excluded || !token.OrMore) return 1;
      if (!anyZeroOrMore(position)) return 1;
    }
  }

  sSkippedSubfields = skipped;
  if (position >= list.size()) {
    sNextSfc.clear();
    sBibField.clear();
  } else {
    sNextSfc = list[position].Code;
    sBibField = list[position].Text;
    for (std::size_t i = position + 1; i < list.size(); ++i)
      sBibField += std::string(1, kDelimiter) + list[i].Code + list[i].Text;
  }
  return 0;
}
