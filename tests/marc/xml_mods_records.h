#pragma once
// Records of the MODS goldens: one of each kind.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "iso_record_builder.h"

namespace xml_mods_test {

// An 008 of forty characters: date entered, type of date "s", 2002, place "nyu", language
// "eng", with the given positions changed.
inline std::string f008(std::initializer_list<std::pair<int, std::string>> values) {
  std::string s(40, ' ');
  s.replace(0, 15, "020805s2002    ");
  s.replace(15, 3, "nyu");
  s.replace(35, 3, "eng");
  s[39] = 'd';
  for (const auto& [position, value] : values) s.replace(static_cast<std::size_t>(position), value.size(), value);
  return s;
}

struct ModsRecord {
  std::string name;
  std::string leader;
  std::vector<marc_test::IsoField> fields;
};

inline std::vector<ModsRecord> modsRecords() {
  return {
      {"book",
       "00000nam a2200000 i 4500",
       {{"001", "mods0001"},
        {"003", "DLC"},
        {"005", "20020805120000.0"},
        {"008", f008({{22, "j"}, {24, "bi  "}, {29, "1"}, {30, "1"}, {33, "1"}, {34, "d"}})},
        {"020", "  $a0786808772"},
        {"040", "  $aDLC$beng$cDLC"},
        {"041", "1 $aengfre$hger"},
        {"044", "  $axxk"},
        {"043", "  $an-us---$bxx$cus"},
        {"043", "  $ae-fr---"},
        {"050", "00$aPZ7.C3416$bSu 2002"},
        {"082", "04$a813.54$b22$222"},
        {"084", "  $aXX1"},
        {"100", "1 $aChabon, Michael,$d1963-$eauthor.$4aut"},
        {"245", "14$aThe summerland :$bnovel /$cby M. Chabon.$f1999-2002"},
        {"246", "31$aSommerland"},
        {"246", " 3$iAlso known as:$aSummer land"},
        {"250", "  $a1st ed."},
        {"260", "  $aNew York :$bMiramax,$cc2002.$g2003 printing"},
        {"300", "  $a500 p. :$bill. ;$c22 cm.$nsize//large & heavy$dfacets <x>"},
        {"440", " 0$aOld series ;$vno. 2"},
        {"490", "0 $aSeries A ;$v1$aSeries B"},
        {"500", "  $aGeneral note.\tNote <label>"},
        {"506", "  $aOpen access."},
        {"511", "0 $aRead by X."},
        {"530", "  $aAlso available as an e-book."},
        {"534", "  $pOriginal:$aOrig author.$tOrig title.$cPublisher,$b2nd ed.$x1234-5678"},
        {"540", "  $aUse freely & cite."},
        {"505", "0 $aOne --$tTwo /$rAuthor$gpp. 1-5"},
        {"520", "  $aA summary & more.$uhttp://example.org/a?b=1&c=2"},
        {"520", "  $uhttp://example.org/only"},
        {"521", "  $aAges 9-12."},
        {"600", "10$aRuth, Babe,$d1895-1948$vFiction."},
        {"610", "20$aX$bY$bZ"},
        {"630", "00$aBible.$nN.T.$pJohn$xCriticism."},
        {"650", " 0$aBaseball$zUnited States$xFiction."},
        {"650", " 7$aPlay$2local"},
        {"651", " 0$aParis (France)$vMaps."},
        {"653", "  $aone$atwo"},
        {"655", " 0$aFantasy fiction.$xJuvenile$zUnited States"},
        {"655", " 7$aNovels.$2gsafd"},
        {"655", " 4$aLocal term."},
        {"700", "1 $aDoe, Jane,$eillustrator <x>."},
        {"710", "2 $aAgency$bBranch 1$bBranch 2"},
        {"711", "2 $aConference$n(1st :$d2000 :$cParis)"},
        {"720", "  $aSomeone"},
        {"730", "02$aAnalytic title."},
        {"740", "0 $aAlternative title"},
        {"700", "12$aDoe, John.$tWorks."},
        {"800", "1 $aAuthor, Z.$tSeries.$vv. 3"},
        {"830", " 0$aUniform series ;$vv. 4"},
        {"852", "  $3Main <copy>$aLib$bStacks"},
        {"856", "41$qtext/html$uhttp://example.org/summerland"}}},
      {"score",
       "00000ncm a2200000 i 4500",
       {{"001", "mods0002"},
        {"045", "0 $bd1800$bd1801"},
        {"045", "1 $bd1700"},
        {"518", "  $aRecorded in Y."},
        {"086", "0 $aA 1.2:3"},
        {"086", "  $aB 1"},
        {"086", "  $aC 1$bx$2local"},
        {"008", f008({{6, "m"}, {7, "1990"}, {11, "1995"}, {30, "aa"}})},
        {"100", "1 $aComposer, A.$8Composer role"},
        {"245", "10$aSonatas$h[music] /$cA. Composer."},
        {"260", "  $aLondon :$bScores Ltd,$c1995."},
        {"300", "  $a1 score (20 p.) ;$c31 cm."}}},
      {"sound recording",
       "00000njm a2200000 i 4500",
       {{"001", "mods0003"},
        {"024", "1 $b123"},
        {"028", "02$aABC-1$bLabel"},
        {"028", "5 $aX"},
        {"773", "0 $tHost title\tLbl$gvol. 1$q12:3:45:67:89"},
        {"856", "42$qaudio/wav$uhttp://example.org/rel"},
        {"008", f008({{6, "t"}, {11, "1989"}, {30, "ki"}})},
        {"033", "20$a19990101$a19990202"},
        {"046", "  $k1990$l1995"},
        {"245", "00$aCollected works.$nVolume 2,$pOrchestral works$h[sound recording]."},
        {"300", "  $a1 sound disc :$bdigital ;$c4 3/4 in."},
        {"700", "1 $aPerformer, P."}}},
      {"map",
       "00000nem a2200000 i 4500",
       {{"001", "mods0004"},
        {"034", "1 $aa$b22000$dW0010000$eE0010000$fN0010000$gS0010000"},
        {"045", "2 $bd1900$bd1950"},
        {"255", "  $aScale 1:22,000$cW 1--E 1"},
        {"656", " 7$aCartographer$aSurveyor$2itoamc"},
        {"752", "  $aUnited States$dChicago"},
        {"007", "aj canzn"},
        {"007", "ad canzn"},
        {"008", f008({{6, "q"}, {7, "19uu"}, {11, "1950"}, {15, "xx "}, {25, "z"}, {29, "r"}})},
        {"245", "10$aMap of somewhere."},
        {"256", "  $aMap data"},
        {"260", "  $a[S.l.] :$bMapmakers,$c[1950?]"}}},
      {"visual materials",
       "00000ngm a2200000 i 4500",
       {{"001", "mods0005"},
        {"008", f008({{6, "n"}, {7, "    "}, {15, "|||"}, {22, "g"}, {29, " "}, {33, "v"}, {35, "|||"}})},
        {"245", "00$aA film$h[videorecording] /$cby Someone."},
        {"300", "  $a1 videocassette (90 min.)\tLabel"}}},
      {"computer file",
       "00000nmm a2200000 i 4500",
       {{"001", "mods0006"},
        {"856", "40$9obj&1"},
        {"856", "40$udoi:10.1000/1&x$yLink <y>"},
        {"007", "cr cnu|||||||p"},
        {"008", f008({{22, "j"}, {23, "q"}, {26, "h"}})},
        {"245", "10$aSound files$h[electronic resource]."},
        {"856", "40$qaudio/mpeg$uhttp://example.org/sound.mp3"}}},
      {"serial",
       "00000nas a2200000 i 4500",
       {{"001", "mods0007"},
        {"010", "  $a  90012345 "},
        {"022", "  $a1234-5678$z1234-567X"},
        {"037", "  $bSupplier$aST-1"},
        {"776", "08$iOnline version:$tSerial journal$x1111-2222"},
        {"780", "00$tEarlier journal$9doi:10.1/x"},
        {"773", "0 $3Part$iIn:$tHost$9urn:hdl:123/4"},
        {"008", f008({{6, "c"}, {7, "1990"}, {11, "9999"}, {21, "p"}, {22, "j"}, {24, "j   "}})},
        {"041", "0 $aengger$2rfc3066"},
        {"041", "0 $afre$2other"},
        {"210", "0 $aSer. j."},
        {"222", " 0$aSerial journal"},
        {"245", "00$aSerial journal."},
        {"310", "  $aMonthly"},
        {"321", "  $aWeekly,$b1990-1995"},
        {"110", "2 $aPublisher body."}}},
  };
}

}  // namespace xml_mods_test
