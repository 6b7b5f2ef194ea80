#pragma once
// Records of the Dublin Core goldens.
#include <string>
#include <vector>

#include "iso_record_builder.h"

namespace xml_dc_test {

inline const std::vector<marc_test::IsoField> kBook = {
    {"001", "dc0001"},
    {"008", "020805s2002    nyu    j      000 1 eng  "},
    {"020", "  $a0786808772 (hbk.)$c$16.99"},
    {"020", "  $a0786816155"},
    {"041", "1 $aengfre$hger"},
    {"050", "00$aPZ7.C3416$bSu 2002"},
    {"100", "1 $aChabon, Michael.$4aut"},
    {"245", "10$aSummerland :$ba novel /$cby Michael Chabon."},
    {"246", "30$aSummer land"},
    {"260", "  $aNew York :$bMiramax Books/Hyperion,$cc2002."},
    {"300", "  $a500 p. ;$c22 cm."},
    {"500", "  $aSequel planned & <announced>."},
    {"540", "  $aUse restricted."},
    {"546", "  $aText in English;$bLatin alphabet."},
    {"600", "10$aRuth, Babe,$d1895-1948$vFiction."},
    {"630", "00$aBible.$zPalestine."},
    {"650", " 0$aBaseball$zUnited States$xFiction."},
    {"700", "1 $aDoe, Jane,$eillustrator."},
    {"856", "41$qtext/html$uhttp://example.org/summerland?a=1&b=2"},
};

inline const std::string kNo008Leader = "00000cam a2200000 i 4500";
inline const std::vector<marc_test::IsoField> kNo008 = {
    {"001", "dc0002"},
    {"245", "00$aUntitled collection."},
    {"260", "  $aLondon :$bPress"},
};

}  // namespace xml_dc_test
