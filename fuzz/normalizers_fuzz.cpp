// NormString, NormalizeSeriesNumberForSorting and NormalizeCallNumber in each character mode; the
// 8-bit comparison forms hold only octets of the sets' tables.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "marc/utf8_marc_record_class.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr const char* kSets[] = {"U", "M", "V", "O", "L"};
  static constexpr const char* kCallNumberTypes[] = {"0", "1", "2", "3", "L", "D", "N", "S", "x"};
  static Utf8MarcRecordClass r;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  r.setCharacterSetOut(kSets[mode % 5]);
  r.setNormalizationScheme(mode & 0x08 ? "P" : "V");
  const std::string form = r.NormString(text, (mode & 0x10) != 0);
  // An 8-bit form holds only what the sets' tables give (ASCII and A9), character references
  // read as their characters included.
  if (mode % 5 >= 1 && mode % 5 <= 3)
    for (char c : form)
      if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) != 0xA9)
        fuzz_support::fail("an 8-bit comparison form holds an octet no table gives");
  const auto seriesMode = static_cast<std::int16_t>(1 + (mode >> 5) % 4);
  const std::size_t split = text.find('|');
  const std::string heading = split == std::string::npos ? std::string() : text.substr(0, split);
  const std::string numbering = split == std::string::npos ? text : text.substr(split + 1);
  r.NormalizeSeriesNumberForSorting(seriesMode, heading, heading, numbering);
  r.NormalizeCallNumber(text, kCallNumberTypes[(mode >> 2) % 9]);
  return 0;
}
