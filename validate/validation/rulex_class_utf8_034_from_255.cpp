// Coded cartographic data (034) made from the scale and coordinates of 255.
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/subfield_list.h"

namespace {

bool scaleIsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters up to the first that is neither a digit nor a comma, commas removed.
std::string cutNumber(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (scaleIsDigit(c)) {
      out += c;
    } else if (c != ',') {
      break;
    }
  }
  return out;
}

// The digits of a number one higher.
std::string scalePlusOne(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// Zero-padded to the width, or the last digits when longer.
std::string scaleFixedWidth(const std::string& digits, std::size_t width) {
  if (digits.size() >= width) return digits.substr(digits.size() - width);
  return std::string(width - digits.size(), '0') + digits;
}

}  // namespace

std::string RulexClassUtf8::SkipToDigit(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (scaleIsDigit(text[i])) return text.substr(i);
  return {};
}

// A run ended by the end of the text counts as a run too.
std::string RulexClassUtf8::TakeLeadingDigits(std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && scaleIsDigit(text[n])) ++n;
  std::string run = text.substr(0, n);
  text.erase(0, n);
  return run;
}

// The fraction is held to four places (half to even); minutes are the whole part of 60 times
// it, seconds 60 times the rest, rounded half to even; 60 rounded seconds make a minute (the
// minutes may then read 60, which the caller carries into the degrees).
void RulexClassUtf8::DecimalToMinutesSeconds(std::string& minutes, std::string& seconds) {
  std::string digits = minutes.substr(0, 4);
  digits.resize(4, '0');
  long fraction = std::stol(digits);
  if (minutes.size() > 4) {
    const char next = minutes[4];
    const bool beyond = minutes.find_first_not_of('0', 5) != std::string::npos;
    if (next > '5' || (next == '5' && (beyond || fraction % 2 == 1))) ++fraction;
  }
  const long product = 60 * fraction;  // in units of 1/10000 minute
  const long whole = product / 10000;
  const long rest = 60 * (product % 10000);
  long secs = rest / 10000;
  const long left = rest % 10000;
  if (left > 5000 || (left == 5000 && secs % 2 == 1)) ++secs;
  long mins = whole;
  if (secs == 60) {
    secs = 0;
    ++mins;
  }
  minutes = std::to_string(mins);
  seconds = std::to_string(secs);
}

std::string RulexClassUtf8::CoordinateDigits(const std::string& text) {
  std::string rest = SkipToDigit(text);
  std::string degrees = TakeLeadingDigits(rest);
  rest = platform::Trim(rest);
  const bool decimal = !rest.empty() && rest[0] == '.';
  rest = SkipToDigit(rest);
  std::string minutes = TakeLeadingDigits(rest);
  rest = SkipToDigit(rest);
  std::string seconds = TakeLeadingDigits(rest);
  if (decimal) {
    DecimalToMinutesSeconds(minutes, seconds);
    if (minutes == "60") {
      minutes = "0";
      degrees = scalePlusOne(degrees);
    }
  }
  return scaleFixedWidth(degrees, 3) + scaleFixedWidth(minutes, 2) + scaleFixedWidth(seconds, 2);
}

std::string RulexClassUtf8::ScaleSubfieldsFrom255(const std::string& text) {
  std::string second;
  if (const std::size_t dash = text.find('-'); dash != std::string::npos) {
    const std::string after = platform::Trim(text.substr(dash + 1));
    if (after.starts_with("1:")) second = cutNumber(platform::Trim(after.substr(2)));
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return {};
  const std::string before = platform::Trim(text.substr(0, colon));
  if (before.empty() || before.back() != '1') return {};
  const std::string first = cutNumber(platform::Trim(text.substr(colon + 1)));
  if (first.empty()) return {};
  std::string out = validation::subfieldText('b', first);
  if (!second.empty()) out += validation::subfieldText('b', second);
  return out;
}

void RulexClassUtf8::CoordinateSubfieldsFrom255(const std::string& text, std::string& result) {
  std::vector<std::string> longitudes, latitudes;
  char letter = 0;
  std::string collected;
  auto finish = [&] {
    if (letter == 0) return;
    auto& list = letter == 'W' || letter == 'E' ? longitudes : latitudes;
    if (list.size() < 2) list.push_back(std::string(1, letter) + CoordinateDigits(collected));
  };
  for (char c : text) {
    if (c == 'N' || c == 'E' || c == 'W' || c == 'S') {
      finish();
      letter = c;
      collected.clear();
    } else {
      collected += c;
    }
  }
  finish();
  if (longitudes.size() == 2 && longitudes[0][0] == 'E' && longitudes[1][0] == 'W') std::swap(longitudes[0], longitudes[1]);
  if (latitudes.size() == 2 && latitudes[0][0] == 'S' && latitudes[1][0] == 'N') std::swap(latitudes[0], latitudes[1]);
  result.clear();
  const char codes[] = {'d', 'e', 'f', 'g'};
  for (std::size_t i = 0; i < longitudes.size(); ++i) result += validation::subfieldText(codes[i], longitudes[i]);
  for (std::size_t i = 0; i < latitudes.size(); ++i) result += validation::subfieldText(codes[2 + i], latitudes[i]);
}

void RulexClassUtf8::Build034From255() {
  Seam("Build034From255");
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  if (rec.FldFindFirst("034", "") || !rec.FldFindFirst("255", "")) return;
  std::vector<std::string> made;
  for (bool found = true; found; found = rec.FldFindNext("255", "")) {
    const validation::SubfieldList subfields = validation::subfieldsOf(rec.FldText());
    bool coded = false, haveA = false, haveC = false;
    std::string a, c;
    for (const auto& [code, value] : subfields) {
      if (code == 'd' || code == 'e' || code == 'f' || code == 'g') coded = true;
      if (code == 'a' && !haveA) haveA = true, a = value;
      if (code == 'c' && !haveC) haveC = true, c = value;
    }
    if (coded) continue;
    const std::string scale = haveA ? ScaleSubfieldsFrom255(a) : std::string();
    std::string coordinates;
    if (haveC) CoordinateSubfieldsFrom255(c, coordinates);
    if (!scale.empty() || !coordinates.empty()) made.push_back(validation::subfieldText('a', "a") + scale + coordinates);
  }
  for (const std::string& text : made) {
    std::size_t scales = 0;
    for (std::size_t at = text.find("\x1F" "b"); at != std::string::npos; at = text.find("\x1F" "b", at + 2)) ++scales;
    rec.FldAdd("034", std::string(scales == 0 ? "0" : scales == 1 ? "1" : "3") + " ", text);
    m_bRecordModified = true;
  }
}
