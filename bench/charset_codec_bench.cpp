// MARC-8 to UTF-8 one character at a time over a few MB of mixed text: Latin with ANSEL
// diacritics, Cyrillic and East Asian runs, as a record conversion drives the codec.

#include <benchmark/benchmark.h>

#include <string>

#include "charset/eacc_table.h"
#include "charset/utf8_char_class.h"

namespace {

// Repeats two Latin runs, a run switched to another G0 by escape and back, and an EACC run until
// the text reaches target octets; the result can overshoot target by up to one repeat.
std::string mixedMarc8Text(std::size_t target) {
  const std::string latin = "Dvo\xE9rak, Anton\xEDn; Bro\xE2nte, \xE8" "Emily: \xB1odz \xA2resund, 1841-1902. ";
  const std::string cyrillic = "\x1B(N" "Tolstoi\x1B(B -- \x1B(N" "\x61\x4E\x4E\x41 \x6B\x41\x52\x45\x4E\x49\x4E\x41" "\x1B(B. ";
  std::string eacc = "\x1B$1";
  for (std::size_t i = 0; i < 12; ++i) {
    // Takes twelve table keys at index step 1297 modulo the table size and splits each into its
    // high, middle and low octet, giving three-octet characters.
    const std::uint32_t code = eacc::kForward[(i * 1297) % eacc::kForwardSize].key;
    eacc += static_cast<char>(code >> 16);
    eacc += static_cast<char>((code >> 8) & 0xFF);
    eacc += static_cast<char>(code & 0xFF);
  }
  eacc += "\x1B(B ";
  std::string text;
  while (text.size() < target) text += latin + cyrillic + latin + eacc;
  return text;
}

// Walks the text, keeping the G0 designation, and translates each character on its own.
std::size_t convert(const std::string& in, std::string& out) {
  out.clear();
  std::string g0 = "(B";
  std::string utf8;
  bool changed = false;
  bool error = false;
  std::size_t errors = 0;
  std::size_t p = 0;
  while (p < in.size()) {
    const auto c = static_cast<unsigned char>(in[p]);
    // An escape followed by two octets replaces g0 with those two and emits nothing; an escape too
    // close to the end is translated as a single octet.
    if (c == 0x1B && p + 2 < in.size()) {
      g0.assign(in, p + 1, 2);
      p += 3;
      continue;
    }
    // Under "$1", each non-blank octet below 0x80 starts a three-octet character. A blank is taken
    // alone, and so is each octet of 0x80 and up, which is passed with set ")!E" instead of g0.
    const bool eacc = c < 0x80 && g0 == "$1" && c != ' ';
    const std::size_t n = eacc ? 3 : 1;
    Utf8CharClass::TranslateMarc2Utf8OneCharacter("M", c < 0x80 ? std::string_view(g0) : std::string_view(")!E"),
                                                  std::string_view(in).substr(p, n), utf8, changed, error);
    // The returned count is the number of characters whose call set error.
    errors += error;
    out += utf8;
    p += n;
  }
  return errors;
}

void BM_Marc8ToUtf8OneCharacterAtATime(benchmark::State& state) {
  const std::string text = mixedMarc8Text(4 << 20);
  std::string out;
  out.reserve(text.size() * 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(text, out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Marc8ToUtf8OneCharacterAtATime)->Unit(benchmark::kMillisecond);

void BM_Utf8ToMarc8OneCharacterAtATime(benchmark::State& state) {
  std::string utf8;
  // The UTF-8 input comes from one untimed run of convert, so both benchmarks cover the same text.
  convert(mixedMarc8Text(4 << 20), utf8);
  std::string set;
  std::string marc8;
  bool changed = false;
  bool error = false;
  Utf8CharClass c;
  for (auto _ : state) {
    std::size_t p = 0;
    while (p < utf8.size()) {
      // Each step's length comes from the character's first octet; set starts empty and is passed
      // to every call.
      const std::size_t n = static_cast<std::size_t>(c.Utf8CharOctets(std::string_view(utf8).substr(p, 1)));
      Utf8CharClass::TranslateUtf82MarcOneCharacter("M", set, std::string_view(utf8).substr(p, n), marc8, changed,
                                                    error);
      benchmark::DoNotOptimize(marc8.data());
      p += n;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToMarc8OneCharacterAtATime)->Unit(benchmark::kMillisecond);

}  // namespace
