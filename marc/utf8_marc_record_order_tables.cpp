// Built-in field orders and subfield-order patterns of the four format groups, as data.
#include <algorithm>
#include <utility>
#include <vector>

#include "marc/utf8_marc_record_class.h"

namespace {

// One field-order rule. setRules passes begin, end and method unchanged to SetFldOrder, and what
// each method number selects is decided there.
struct RuleRow {
  const char* begin;
  const char* end;
  std::int16_t method;
};

// The last row of each list only sets the group's Paired880 flag.
const RuleRow kFldOrderA[] = {
    {"001", "399", 6}, {"400", "499", 5}, {"500", "599", 5}, {"600", "641", 6}, {"642", "642", 4},
    {"643", "643", 6}, {"644", "644", 4}, {"645", "645", 4}, {"646", "646", 4}, {"647", "699", 6},
    {"700", "799", 3}, {"800", "999", 6}, {"880", "880", 8},
};
// Group B's rows reach SetFldOrder in the order written here. Tags between rows, such as 701 to
// 709 or 841 to 849, fall in no listed range.
const RuleRow kFldOrderB[] = {
    {"001", "399", 6}, {"400", "599", 2}, {"600", "655", 3}, {"652", "699", 6}, {"700", "700", 1},
    {"710", "711", 1}, {"730", "740", 6}, {"741", "799", 2}, {"800", "840", 2}, {"850", "999", 2},
    {"880", "880", 8},
};
// Group H uses method 6 for everything except 853 to 869, which use 7, plus the closing 880 row.
const RuleRow kFldOrderH[] = {{"001", "852", 6}, {"853", "869", 7}, {"870", "999", 6}, {"880", "880", 8}};
// Group O has no 880 row of its own; SetDefaultFldOrderOther sets that row on group H instead.
const RuleRow kFldOrderOther[] = {{"001", "009", 6}, {"010", "999", 2}};

// Tags (blank-separated) that share a pattern.
struct PatternRow {
  // Three-character tags separated by exactly one blank, because setPatterns reads them at a
  // stride of four octets.
  const char* tags;
  // The subfield-order pattern, handed unchanged to SetSfdOrder for each tag of the row.
  const char* pattern;
};

// Group A's patterns, one row per tag or per list of tags sharing a pattern. The rows need not
// follow tag order, because setPatterns sorts by tag before loading.
const PatternRow kSfdOrderA[] = {
    {"010", "az"},
    {"014", "6a"},
    {"016", "az2"},
    {"017", "6ab"},
    {"020", "6{#acz}"},
    {"022", "6{#ayz}"},
    {"035 073", "6az"},
    {"040", "6abcdef"},
    {"045", "abc"},
    {"050 060", "6{#abd}5"},
    {"052", "ab"},
    {"053", "abcd"},
    {"055", "6abd5"},
    {"066", "{abc}"},
    {"070", "6{#abd}"},
    {"072", "6ax2"},
    {"082", "6{#abd}25"},
    {"083", "6{#abcz}25"},
    {"086", "6{#adz}25"},
    {"087", "6{abc}"},
    {"100", "6a{#qbcdek}{u4}{!tkfghlmnoprs}{#vxyz}"},
    {"110", "6a{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vxyz}"},
    {"111", "6a{#bqdceng}{u4}{!tnfhklps}{#vxyz}"},
    {"130", "6a{#nplfksdhmorgt}{#vxyz}"},
    {"150 151 155", "6a{#vxyz}"},
    {"180", "6{^xvyz}"},
    {"181", "6{^zvxy}"},
    {"182", "6{^yvxz}"},
    {"183", "6{^vxyz}"},
    {"400 500", "6wa{#qbcdek}{u4}{!tkfghlmnoprs}{#vxyz}"},
    {"410", "{6}{w}{a}{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vxyz}"},
    {"411 511", "6wa{#bqdceng}{u4}{!tnfhklps}{#vxyz}"},
    {"430 530", "6wa{#nplfksdhmorgt}{#vxyz}"},
    {"450 451 455 550 551 555", "6wa{#vxyz}"},
    {"480 580", "6w{^xvyz}"},
    {"481 581", "6w{^zvxy}"},
    {"482 582", "6w{^yvxz}"},
    {"483 583", "6w{^vxyz}"},
    {"510", "6wa{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vxyz}"},
    {"700", "68wa{#qbcdek}{u4}{!tkfghlmnoprs}{#vxyz}205"},
    {"710", "68wa{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vxyz}205"},
    {"711", "68wa{#bqdceng}{u4}{!tnfhklps}{#vxyz}205"},
    {"730", "68wa{#nplfksdhmorgt}{#vxyz}205"},
    {"750 751 755", "68wa{#vxyz}205"},
    {"780", "68w{^xvyz}205"},
    {"781", "68w{^zvxy}205"},
    {"782", "68w{^yvxz}205"},
    {"783", "68w{^vxyz}205"},
    {"788", "6{#ai}25"},
};

// Group B's patterns. A single row may list many unrelated tags that share one pattern, and each
// listed tag still gets its own SetSfdOrder call.
const PatternRow kSfdOrderB[] = {
    {"010", "abz"},
    {"013", "6a{#bcdef}"},
    {"015 254 256 257 306 502 508 511 515 516 522 525 538 547 550 567 580 653", "6a"},
    {"016", "az2"},
    {"017 028 032 036 222 250 307 310 321 504 507 513 545", "6ab"},
    {"020", "6{^abcz}"},
    {"022", "6{^ayz}"},
    {"024", "6{^acdz}2"},
    {"027 030 035 088 362 556", "6az"},
    {"033", "63{^abc}"},
    {"034", "6a{#bcdefghjkmnpst}"},
    {"037", "6a{#bcfgn}"},
    {"040", "6abc{#de}"},
    {"041 536", "6a{#bcdefgh}"},
    {"043 084 210", "6ab2"},
    {"044", "6abc2"},
    {"045 753", "6abc"},
    {"046", "6abcde"},
    {"048", "ab"},
    {"050", "3{#ab}"},
    {"051", "abc"},
    {"052", "6abd2"},
    {"055", "ab2"},
    {"060 070", "{#ab}"},
    {"061 071", "{#abc}"},
    {"066", "{abc}"},
    {"072", "6ax2"},
    {"074", "az"},
    {"080", "6abx2"},
    {"082", "{^ab}2"},
    {"086", "6az2"},
    {"100", "6a{#bcdgq}{eu4}{!tfgklnp}"},
    {"110", "6a{#bcdgkn}{eu4}{!tdfghlkmnoprs}"},
    {"111", "6a{#bcdegnq}{u4}{!tfhklnps}"},
    {"130", "6a{#dfghklmnoprst}"},
    {"240 243", "6a{#dfghklmnoprs}"},
    {"242", "6a{#bchnpy}"},
    {"245", "6a{#bcfghknps}"},
    {"246", "6{i}{!abfghnp}5"},
    {"247", "6a{#bfghnpx}"},
    {"255", "6abcdefg"},
    {"260", "63{#abcdefg}"},
    {"261", "6{#abdef}"},
    {"262", "6{#abckl}"},
    {"270", "6{#abcdefghijklmnpqrz}4"},
    {"300", "63{#abcefg}"},
    {"340", "63{#abcdefhi}"},
    {"342", "6{#abcdefghijklmnopqrstuvw}2"},
    {"343", "6{#abcdefghi}"},
    {"351", "63{#abc}"},
    {"352", "6{#abcdefgi}"},
    {"355", "6{#abcdefghj}"},
    {"357", "6{#abcg}"},
    {"400", "6a{#qbcdek}{u4}{!tkfghlmnoprs}{#vx}"},
    {"410", "6a{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vx}"},
    {"411", "6a{#bqdceng}{u4}{!tnfhklps}{#vx}"},
    {"440", "6a{#np}{#xv}"},
    {"490", "63{^alvx}"},
    {"500 561 585", "63a5"},
    {"501", "6a5"},
    {"505", "6{#agrt}"},
    {"506", "63a{#bcde}5"},
    {"510", "63a{#bcx}"},
    {"514", "6a{#bcdefghijkm}"},
    {"518 586", "63a"},
    {"520 521 546", "63ab"},
    {"524", "63a2"},
    {"526", "6{i}{#abcdxz}5"},
    {"530", "63abcd"},
    {"533", "63a{#bcdefmn}7"},
    {"534", "63p{#atbmceflnzxk}"},
    {"535", "63a{#bcdg}"},
    {"540", "63abcd5"},
    {"541", "63{#abcdefhno}5"},
    {"544", "63{#abcden}"},
    {"551", "6a{#bcdefghijklmnop}"},
    {"555", "63a{#bcd}"},
    {"562", "63{#abcde}5"},
    {"565", "63a{#bcde}"},
    {"581", "63az"},
    {"583", "63a{#bcdefhijklnoxz}5"},
    {"584", "63ab5"},
    {"600", "63a{#bcdgq}{eu4}{!tfgklnp}{#vxyz}2"},
    {"610", "63a{#bcdgkn}{eu4}{!tfhldgknmoprs}{#vxyz}2"},
    {"611", "63a{#bqdceng}{u4}{!tnfhklps}{#vxyz}2"},
    {"630", "63a{#nplfksdhmorgt}{#vxyz}2"},
    {"650", "63a{#bcde}{#vxyz}2"},
    {"651 657", "63a{#vxyz}2"},
    {"654", "{#abcvyz}23"},
    {"655", "63a{#bc}{#vxyz}25"},
    {"656", "63ak{#vxyz}2"},
    {"658", "6a{#bcd}2"},
    {"700", "63a{#qbcdek}{u4}{!tkfghlmnoprsx}5"},
    {"710", "63a{#bcdgkn}{eu4}{!tfhldgknmoprsx}5"},
    {"711", "63a{#bqdceng}{u4}{!tnfhklpsx}5"},
    {"720", "6a{e4}"},
    {"730", "63a{#nplfksdhmorgtx}5"},
    {"740", "6a{#hnp}5"},
    {"752", "6abcd"},
    {"754", "6a2"},
    {"760 762", "67{#abcdghimnostwxy}"},
    {"765 767 770 772 774 776 780 785 787", "67{#abcdghikmnorstuwxyz}"},
    {"773", "673{#abdghikmnoprstuwxyz}"},
    {"775", "67{#abcdefghikmnorstuwxyz}"},
    {"777", "67{#abcdghikmnostwxy}"},
    {"786", "67{#abcdghijkmnorstuvwxyz}"},
    {"800", "6a{#qbcdek}{u4}{!tkfghlmnoprs}v"},
    {"810", "6a{#bcdgkn}{eu4}{!tfhldgknmoprs}v"},
    {"811", "6a{#bqdceng}{u4}{!tnfhklps}v"},
    {"830", "63a{#nplfksdhmorgt}vx"},
    {"891", "9{638}{abcdefghijklmnouvwxyz}"},
};

// One pattern for the single tag 999, loaded by both group H and group O, so each of those groups
// gets exactly one row.
const PatternRow kSfdOrderSingle[] = {{"999", "{#abcdefghijklmnopqrstuvwxyz0123456789}"}};

// N is deduced from the array's type, so one template serves all four RuleRow arrays without a
// separate length argument.
template <std::size_t N>
void setRules(Utf8MarcRecordClass& r, const char* format, const RuleRow (&rows)[N]) {
  for (const RuleRow& row : rows) r.SetFldOrder(format, row.begin, row.end, row.method);
}

// Sets the patterns tag by tag in ascending order of tag.
template <std::size_t N>
void setPatterns(Utf8MarcRecordClass& r, const char* format, const PatternRow (&rows)[N]) {
  // Pairs of a tag and its row's pattern. The pattern pointer refers into a static table, so it
  // stays valid through every SetSfdOrder call.
  std::vector<std::pair<std::string, const char*>> byTag;
  for (const PatternRow& row : rows) {
    const std::string tags = row.tags;
    // Splits at a stride of four. For "035 073" (size 7), i=0 gives "035", i=4 gives "073" because
    // 4+3 equals 7, and i=8 ends the loop. A trailing piece shorter than three octets is dropped.
    for (std::size_t i = 0; i + 3 <= tags.size(); i += 4) byTag.emplace_back(tags.substr(i, 3), row.pattern);
  }
  // Sorts by tag text alone. std::sort is not stable, so if one tag were listed in two rows, the
  // order of its two SetSfdOrder calls would be unspecified.
  std::sort(byTag.begin(), byTag.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [tag, pattern] : byTag) r.SetSfdOrder(format, tag, pattern);
}

}  // namespace

// ClearFldOrder runs before any row is added, so each call starts group A from its cleared state
// rather than appending to what it already holds.
void Utf8MarcRecordClass::SetDefaultFldOrderA() {
  ClearFldOrder("A");
  setRules(*this, "A", kFldOrderA);
}

// Same sequence for group B: clear it, then load kFldOrderB row by row in array order.
void Utf8MarcRecordClass::SetDefaultFldOrderB() {
  ClearFldOrder("B");
  setRules(*this, "B", kFldOrderB);
}

// Group H is cleared and then loaded, including its own 880 row from kFldOrderH.
void Utf8MarcRecordClass::SetDefaultFldOrderH() {
  ClearFldOrder("H");
  setRules(*this, "H", kFldOrderH);
}

// Group H is not cleared here. Only its 880 row is set again through SetFldOrder, alongside
// whatever group H already holds.
void Utf8MarcRecordClass::SetDefaultFldOrderOther() {
  ClearFldOrder("O");
  setRules(*this, "O", kFldOrderOther);
  // The other group shares its 880 flags with holdings.
  SetFldOrder("H", "880", "880", 8);
}

// Replaces group A's subfield patterns with kSfdOrderA, loaded one tag at a time in ascending tag
// order.
void Utf8MarcRecordClass::SetDefaultSfdOrderA() {
  ClearSfdOrder("A");
  setPatterns(*this, "A", kSfdOrderA);
}

// Group B is cleared, then every tag named in kSfdOrderB is loaded separately, in ascending tag
// order.
void Utf8MarcRecordClass::SetDefaultSfdOrderB() {
  ClearSfdOrder("B");
  setPatterns(*this, "B", kSfdOrderB);
}

// Group H gets only the 999 pattern, the same single row that group O loads below.
void Utf8MarcRecordClass::SetDefaultSfdOrderH() {
  ClearSfdOrder("H");
  setPatterns(*this, "H", kSfdOrderSingle);
}

// Group O is cleared and loaded from the same one-row table as group H, so the two groups end with
// identical patterns.
void Utf8MarcRecordClass::SetDefaultSfdOrderOther() {
  ClearSfdOrder("O");
  setPatterns(*this, "O", kSfdOrderSingle);
}
