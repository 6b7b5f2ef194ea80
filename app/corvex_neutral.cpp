// Module CorvexNeutral: reading the shared cataloguing settings file.

#include "app/corvex_neutral.h"

#include <cmath>
#include <limits>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/runtime.h"

namespace CorvexNeutral {
namespace {

constexpr std::string_view kSeriesPadding = " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";

// The numeric value of the text, rounded half to even and held within 32 bits.
std::int32_t numberOf(std::string_view text) {
  // Any result that fails both comparisons, NaN included, clamps to the minimum, and values at or
  // past either bound are held there.
  const double value = std::nearbyint(platform::Val(text));
  if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// Every position of the switch string, judged one character at a time.
template <std::size_t N>
std::bitset<N> switchesOf(Utf8MarcRecordClass& record, const std::string& text) {
  std::bitset<N> on;
  // Bit 0 is never set, and characters at position N or beyond are ignored. With "TF", bit 1 is
  // judged from "T" and bit 2 from "F".
  for (std::size_t position = 1; position <= text.size() && position < N; ++position)
    on[position] = record.IsTrue(text.substr(position - 1, 1));
  return on;
}

}  // namespace

SharedSettings ReadSharedSettings(Utf8MarcRecordClass& record, std::string_view file) {
  SharedSettings s;
  auto read = [&](std::string_view section, std::string_view key, std::string_view defaultValue,
                  std::int16_t length) { return Ini::ReadIniKey(file, section, key, defaultValue, length); };
  auto readOrEmpty = [&](std::string_view section, std::string_view key, std::int16_t length) {
    return Ini::ReadIniKeyOrEmpty(file, section, key, length);
  };

  s.StdNosToTestForDup = read("General", "StdNosToTestForDup", "", 2000);
  // When the key is missing, positions 1 to 255 are each judged from the default character, and
  // 256 to 299 stay off.
  s.Booleans = switchesOf<300>(record, read("General", "Booleans", std::string(255, 'T'), 300));
  s.BooleansDefaultFalse = switchesOf<300>(record, read("General", "BooleansDefaultFalse", std::string(255, 'F'), 300));

  s.SeverityLevel1 = numberOf(read("Codes", "SeverityLevel1", "0", 10));
  s.SeverityLevel2 = numberOf(read("Codes", "SeverityLevel2", "0", 10));
  s.AdjustmentForObsolete = numberOf(read("Codes", "AdjustmentForObsolete", "5", 10));
  s.BibUrl = readOrEmpty("Codes", "BibUrl", 2000);
  s.HoldUrl = readOrEmpty("Codes", "HoldUrl", 2000);
  s.AuthUrl = readOrEmpty("Codes", "AuthUrl", 2000);
  s.BibAsHoldings = readOrEmpty("Codes", "BibAsHoldings", 2000);
  s.HoldingsAsBib = readOrEmpty("Codes", "HoldingsAsBib", 2000);
  s.AuthAsHoldings = readOrEmpty("Codes", "AuthAsHoldings", 2000);
  s.SubjectsOfInterest = read("Codes", "SubjectsOfInterest", "", 200);
  s.EquivalentFor6xxInd4 = read("Codes", "EquivalentFor6xxInd4", "", 200);

  std::string integers = read("SeriesPractice", "Integers", "1 0 1 3 1 1 0 1", 25);
  // A short list is padded with "1"s so that all eight slots get a value: "1 0 1" becomes "1 0 1 1
  // 1 1 1 1 …".
  if (integers.size() < 15) integers += kSeriesPadding;
  for (std::int32_t& number : s.SeriesPractice) {
    std::string head;
    // Each slot takes the head that SplitAtSeparator gives, which numberOf then rounds and clamps.
    UtliMiscNonUtf8::SplitAtSeparator(integers, head, " ");
    number = numberOf(head);
  }

  s.VgerPath = read("Files", "VgerPath", "", 260);
  s.ValidationFiles = read("Files", "ValidationFiles", "", 260);
  s.SupplementaryAuthConfigFile = read("Files", "SupplementaryAuthConfigFile", "", 25);
  s.SupplementaryBibConfigFile = read("Files", "SupplementaryBibConfigFile", "", 25);
  s.SupplementaryHoldConfigFile = read("Files", "SupplementaryHoldConfigFile", "", 25);
  s.NucAuthority = readOrEmpty("NUC", "Authority", 25);
  return s;
}

std::int16_t SettingNumber(std::int32_t value, std::string_view source, std::string_view property) {
  // Rejects anything outside −32768 to 32767. For example, 40000 raises "Invalid value (40000) for
  // …" under the given source name.
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    platform::raise(platform::kInvalidPropertyValue, source,
                    "Invalid value (" + std::to_string(value) + ") for " + std::string(property) + " property");
  return static_cast<std::int16_t>(value);
}

}  // namespace CorvexNeutral
