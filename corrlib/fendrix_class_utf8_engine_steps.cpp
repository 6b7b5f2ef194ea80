// Shared steps of the matchers: the code test, subfield splitting and carried subfields.
#include <string_view>

#include "corrlib/fendrix_class_utf8.h"
#include "platform/runtime.h"

bool FendrixClassUtf8::PFHOF_DoSubfieldCodesMatch(std::string& sSfc1, std::string& sSfc2) {
  if (!sSfc2.empty() && sSfc1.find(sSfc2) != std::string::npos) return true;
  const auto vx = [](const std::string& c) { return !c.empty() && std::string("vx").find(c) != std::string::npos; };
  return S().OverlookSubfieldVXDifferences && vx(sSfc1) && vx(sSfc2);
}

void FendrixClassUtf8::SplitNextSubfield(std::string& sRest, std::string& sText, std::string& sCode) {
  const std::size_t p = sRest.find('\x1f');
  if (p == std::string::npos) {
    sText = sRest;
    sRest.clear();
    sCode = " ";
    return;
  }
  sCode = p + 1 < sRest.size() ? sRest.substr(p + 1, 1) : std::string(" ");
  sText = platform::Trim(std::string_view(sRest).substr(0, p));
  sRest = platform::Trim(p + 2 < sRest.size() ? std::string_view(sRest).substr(p + 2) : std::string_view());
}

void FendrixClassUtf8::AppendCarriedSubfields(std::string& sField, PatternTokenList& tokens) {
  if (tokens.Count() == 0) return;
  CorrectionRequestState& s = S();
  for (PatternToken& saved : s.SavedSubfields) saved.Used = false;
  const std::string delimiter(1, '\x1f');
  // A token of a group takes the entries its match tokens took with a group letter it holds. A
  // token of no group ("*") takes the ungrouped entries and those of any group that no carrying
  // token of the pattern names: a grouped entry goes only where its group is named, and none is
  // dropped for want of a token of its group.
  std::string namedGroups;
  for (const PatternToken& token : tokens)
    if (!token.HasText && token.Group != "*") namedGroups += token.Group;
  const auto inGroup = [&namedGroups](const PatternToken& token, const PatternToken& saved) {
    if (token.Group == "*")
      return saved.Group == "*" || saved.Group.empty() || namedGroups.find(saved.Group) == std::string::npos;
    return token.Group.find(saved.Group) != std::string::npos;
  };
  const auto hasCode = [](const PatternToken& token, const PatternToken& saved) {
    return !saved.Code.empty() && token.Code.find(saved.Code) != std::string::npos;
  };
  for (const PatternToken& token : tokens) {
    if (token.HasText) {
      sField += delimiter + token.Code + token.Text;
    } else if (token.Code == "*") {
      for (PatternToken& saved : s.SavedSubfields)
        if (!saved.Used && !saved.Text.empty() && inGroup(token, saved)) {
          saved.Used = true;
          sField += delimiter + saved.Code + saved.Text;
        }
    } else {
      std::string collected;
      int count = 0;
      for (PatternToken& saved : s.SavedSubfields)
        if (!saved.Used && inGroup(token, saved) && hasCode(token, saved)) {
          saved.Used = true;
          collected += delimiter + saved.Code + saved.Text;
          ++count;
        }
      if (token.Count == 0 || count == token.Count) sField += collected;
    }
  }
}
