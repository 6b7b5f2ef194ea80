// The initial-article test of both record kinds on arbitrary title fields: it must never
// raise and never change the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

struct RulexClassUtf8TestAccess {
  static void setLists(RulexClassUtf8& r, const std::string& bib, const std::string& auth) {
    for (std::size_t i = 0; i < 7; ++i) r.m_aInitialArticlesToTest[i] = bib;
    r.m_aInitialArticlesToTest[7] = auth;
  }
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  static void test(RulexClassUtf8& r, bool authority, const std::string& tag, const std::string& indicators,
                   const std::string& text) {
    r.m_sCurrentLanguageKey.clear();
    r.m_s041Languages.clear();
    r.m_sPlaceNames.clear();
    r.m_iErrorMessageLast = 0;
    if (authority) r.ValidateMarcVariableFieldCIA_Authority(tag, indicators, text);
    else r.ValidateMarcVariableFieldCIA_Bib(tag, indicators, text);
  }
};

namespace {

RulexClassUtf8& validator() {
  static RulexClassUtf8* r = [] {
    const std::filesystem::path folder = std::filesystem::path(fuzz_support::scratchFolder()) / "articles";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "codes.cfg") << "[InitialArticles]\nTHE_ENG=a\nA_ENG=a\nLA_SPA=a\nLOS_SPA=a\nO_POR=a\n"
                                           "AL_ARA=a\nUN_FRE=*\nDE_SPA=BY\nL_FRE=a\n[LanguagesByName]\nFRENCH=fre\n"
                                           "ENGLISH=eng\nNONE=eng\n";
    auto* v = new RulexClassUtf8;
    v->setConfigurationFilePath(folder.string());
    v->setMinimumSeverityLevel1(0);
    v->setMinimumSeverityLevel2(0);
    RulexClassUtf8TestAccess::setLists(*v, "100/t,130/a/1,245/a/2,246/a,651/a",
                                       "100/t,130/a/2,430/a/2,530/a/2,451/a");
    return v;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static constexpr const char* kSets[] = {"U", "M", "V"};
  static constexpr const char* kTags[] = {"100", "130", "245", "246", "430", "530"};
  const std::uint8_t mode = data[0];
  const bool authority = (mode & 0x01) != 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (char& c : text)
    if (c == '\x1E' || c == '\x1D') c = ' ';
  if (text.empty() || text[0] != '\x1F') text.insert(0, "\x1F" "a");
  const std::string tag = kTags[(mode >> 1) % 6];
  const std::string indicators = {static_cast<char>('0' + (mode >> 4) % 10), static_cast<char>('0' + (mode % 7))};

  RulexClassUtf8& r = validator();
  r.setIgnoreNoncriticalNonfilingProblems((mode & 0x80) != 0);
  Utf8MarcRecordClass& record = RulexClassUtf8TestAccess::record(r);
  const std::string leader = authority ? "00000nz  a2200000n  4500" : "00000nam a2200000 i 4500";
  const std::string f008 = authority ? "010101n| azannaabn          |a aaa      "
                                     : "030101s2003    xxu           000 0 eng d";
  try {
    record.setCharacterSetOut(kSets[(mode >> 2) % 3]);
    r.setMarcRecordIn(fuzz_support::isoRecord(leader, {{"008", f008}, {tag, indicators + text}, {authority ? "451" : "651", " 0\x1F" "aLa Paz"}}));
  } catch (const platform::Error&) {
    return 0;  // a record the intake refuses
  }
  std::string before;
  try {
    before = record.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // a record too large to be written (a field over 9,999 octets)
  }
  std::string fieldText = text;
  if (record.FldFindFirst(tag, "")) fieldText = record.FldText();
  RulexClassUtf8TestAccess::test(r, authority, tag, indicators, fieldText);
  if (record.MarcRecordOut() != before) fuzz_support::fail("the test changed the record");
  return 0;
}
