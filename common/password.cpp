#include "common/password.h"

#include <atomic>

#include "common/utli_misc_non_utf8.h"
#include "platform/profile.h"
#include "platform/runtime.h"

namespace Password {
namespace {

constexpr std::size_t kFillerLength = 11;
constexpr std::size_t kPaddedLength = 10;
constexpr std::size_t kMarkerIndex = 4;  // the marker is the fifth number

// Calls of Scramble in the current cycle of nine; shared by every caller.
std::atomic<std::int16_t> callCounter{0};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of a stored form: optional "-", then digits; anything else reads as 0.
// Values beyond any character code saturate, so they fail the range check.
std::int64_t readNumber(std::string_view piece) {
  bool negative = false;
  std::size_t i = 0;
  if (i < piece.size() && piece[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t value = 0;
  for (; i < piece.size() && isDigit(piece[i]); ++i) {
    if (value < 1000000000) value = value * 10 + (piece[i] - '0');
  }
  return negative ? -value : value;
}

std::string settingText(std::string_view key) {
  constexpr std::size_t kSize = 64;
  std::string buffer(kSize + 1, '\0');
  const std::string name(key);
  const std::size_t n = platform::profile::getString(kSettingsSection, &name, "", buffer, kSize, kSettingsFile);
  buffer.resize(n);
  return buffer;
}

// A positive whole number of at most six digits, or nothing.
std::optional<std::int32_t> positiveSetting(std::string_view key) {
  const std::string text = platform::Trim(settingText(key));
  if (text.empty() || text.size() > 6) return std::nullopt;
  for (char c : text)
    if (!isDigit(c)) return std::nullopt;
  const std::int32_t value = static_cast<std::int32_t>(readNumber(text));
  if (value <= 0) return std::nullopt;
  return value;
}

}  // namespace

const Parameters& DefaultParameters() {
  static const Parameters defaults{
      {"q7Rm2#Vx9Lc", "Ht4$wZ8pNe1", "b6Kj%3Ys7Ga", "Xu5!dQ2oMv8", "e9Pf&4Ti1Wz", "Ln3*gB7rJy6"}, 37, 53, 4};
  return defaults;
}

Parameters CurrentParameters() {
  Parameters p = DefaultParameters();
  for (std::size_t i = 0; i < p.fillers.size(); ++i) {
    std::string filler = settingText("Filler" + std::to_string(i + 1));
    if (filler.size() == kFillerLength) p.fillers[i] = std::move(filler);
  }
  if (auto shift = positiveSetting("Shift")) p.shift = *shift;
  if (auto marker = positiveSetting("Marker")) p.marker = *marker;
  if (auto rotation = positiveSetting("Rotation"); rotation && *rotation <= 10)
    p.rotation = static_cast<std::int16_t>(*rotation);
  return p;
}

std::string Scramble(std::string_view clearText, const Parameters& parameters) {
  if (clearText.empty()) return {};
  std::int16_t call = static_cast<std::int16_t>(callCounter.load() + 1);
  std::string filler = parameters.fillers[call <= 5 ? call - 1 : 5];
  if (call % 2 == 0) {
    const std::size_t r = static_cast<std::size_t>(parameters.rotation) % (filler.size() + 1);
    filler = filler.substr(r) + filler.substr(0, r);
  }
  callCounter.store(call > 8 ? 0 : call);

  const std::string trimmed = platform::Trim(clearText);
  const std::size_t n = trimmed.size();
  std::string padded = trimmed;
  if (n < kPaddedLength) {
    const std::string joined = filler + trimmed;
    padded = joined.substr(joined.size() - kPaddedLength);
  }

  std::string stored;
  stored.reserve(padded.size() * 4 + 8);
  std::size_t turn = 0;
  auto append = [&stored](std::int64_t number) {
    if (!stored.empty()) stored += ' ';
    stored += std::to_string(number);
  };
  for (std::size_t k = 0; k < padded.size(); ++k, ++turn) {
    if (turn == kMarkerIndex) {
      append(static_cast<std::int64_t>(n) + parameters.marker);
      ++turn;
    }
    const std::int64_t code = static_cast<unsigned char>(padded[k]);
    append(turn % 2 == 0 ? code + parameters.shift : code - parameters.shift);
  }
  return stored;
}

std::optional<std::string> TryUnscramble(std::string_view text, const Parameters& parameters) {
  const std::string trimmed = platform::Trim(text);
  if (trimmed.find(' ') == std::string::npos || !isDigit(trimmed.front()) || !isDigit(trimmed.back()))
    return std::string(text);

  std::string rest = trimmed;
  std::string piece;
  std::string characters;
  std::int64_t length = 0;
  bool inRange = true;
  for (std::size_t turn = 0; !rest.empty(); ++turn) {
    UtliMiscNonUtf8::SplitAtSeparator(rest, piece, " ");
    const std::int64_t number = readNumber(piece);
    if (turn == kMarkerIndex) {
      length = number - parameters.marker;
      continue;
    }
    const std::int64_t code = turn % 2 == 0 ? number - parameters.shift : number + parameters.shift;
    if (code < 0 || code > 255) inRange = false;
    characters += static_cast<char>(static_cast<unsigned char>(code & 0xFF));
  }
  if (!inRange || length < 0) return std::nullopt;
  if (length >= static_cast<std::int64_t>(kPaddedLength) || static_cast<std::size_t>(length) >= characters.size())
    return characters;
  return characters.substr(characters.size() - static_cast<std::size_t>(length));
}

std::string Scramble(std::string_view clearText) {
  if (clearText.empty()) return {};
  return Scramble(clearText, CurrentParameters());
}

std::optional<std::string> TryUnscramble(std::string_view text) { return TryUnscramble(text, CurrentParameters()); }

std::string Unscramble(std::string_view text, const Parameters& parameters) {
  auto clear = TryUnscramble(text, parameters);
  return clear ? *clear : std::string(text);
}

std::string Unscramble(std::string_view text) { return Unscramble(text, CurrentParameters()); }

void ResetCallCounter() { callCounter.store(0); }

}  // namespace Password
