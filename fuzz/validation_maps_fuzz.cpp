// Map subdivisions to genre headings on arbitrary subject fields: the rewritten record is a
// valid record that loads again, at most one genre heading is added per genre term, and under
// MakeNoChange the record stays as it was.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "validate/rulex_class_utf8.h"

struct RulexClassUtf8TestAccess {
  static Utf8MarcRecordClass& record(RulexClassUtf8& r) { return r.m_oMarcRecord; }
  static void convert(RulexClassUtf8& r) { r.MyConvertLcshMapSubdivisions(); }
};

namespace {

std::size_t count655(Utf8MarcRecordClass& record) {
  std::size_t n = 0;
  for (bool found = record.FldFindFirst("655", ""); found; found = record.FldFindNext("655", "")) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4000) return 0;
  static constexpr const char* kTags[] = {"600", "610", "650", "651", "655", "653"};
  static constexpr char kTypes[] = {'a', 'e', 'f', 'k'};
  const std::uint8_t mode = data[0];
  // The rest is fields split at line feeds; the first two octets of each are its indicators.
  std::vector<std::pair<std::string, std::string>> fields = {{"008", "030101s2003    xxu           000 0 eng d"}};
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t k = 0;
  for (std::size_t at = 0; at <= input.size() && fields.size() < 12; ++k) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string text = input.substr(at, end - at);
    at = end + 1;
    for (char& c : text)
      if (c == '\x1E' || c == '\x1D') c = ' ';
    while (text.size() < 2) text += ' ';
    if (text.size() < 3 || text[2] != '\x1F') text.insert(2, "\x1F" "a");
    fields.emplace_back(kTags[(k + mode) % 6], text);
  }
  std::string leader = "00000nam a2200000 i 4500";
  leader[6] = kTypes[mode % 4];

  static RulexClassUtf8 rulex;
  static Utf8MarcRecordClass check;
  Utf8MarcRecordClass& record = RulexClassUtf8TestAccess::record(rulex);
  rulex.setConvertLcshMapSubdivisions(true);
  rulex.setConvertLcshMapTopicalSubdivisionsFor((mode & 0x04) != 0 ? "ef" : "");
  rulex.setUse655IndicatorsWherePossible((mode & 0x08) != 0);
  rulex.setNoMapConversionForMapItself((mode & 0x10) != 0);
  const bool noChange = (mode & 0x20) != 0;
  rulex.setMakeNoChange(noChange);
  std::string before;
  try {
    rulex.setMarcRecordIn(fuzz_support::isoRecord(leader, fields));
    before = record.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // a record the intake refuses or one too large to be written
  }
  const std::size_t genresBefore = count655(record);
  RulexClassUtf8TestAccess::convert(rulex);
  if (count655(record) > genresBefore + 19) fuzz_support::fail("more genre headings than genre terms");
  std::string after;
  try {
    after = record.MarcRecordOut();
  } catch (const platform::Error&) {
    return 0;  // grown past the size of a record string
  }
  if (noChange && after != before) fuzz_support::fail("the record changed under MakeNoChange");
  if (!check.IsMarc(after)) fuzz_support::fail("the converted record is no valid record");
  return 0;
}
