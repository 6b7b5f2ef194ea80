#pragma once
// Independent oracle for the character-property tests: the lists of covered code points, other
// codes, "ZZ" entries, spanning ranges and stretches written out here, applied to raw Unicode
// facts read from tests/fixtures/unicode_bmp_facts.txt (scripts/derive_unicode_fixture.py).

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

struct Span {
  char32_t first;
  char32_t last;
  std::string code;  // empty for plain lists
};

// "0200-021F 0222 ..." or "0233-02AD:Ll ..." -> spans.
inline std::vector<Span> spans(const char* text) {
  std::vector<Span> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    Span s;
    const auto colon = token.find(':');
    if (colon != std::string::npos) {
      s.code = token.substr(colon + 1);
      token.resize(colon);
    }
    const auto dash = token.find('-');
    s.first = static_cast<char32_t>(std::stoul(token.substr(0, dash), nullptr, 16));
    s.last = dash == std::string::npos ? s.first
                                       : static_cast<char32_t>(std::stoul(token.substr(dash + 1), nullptr, 16));
    out.push_back(s);
  }
  return out;
}

inline const Span* find(const std::vector<Span>& list, char32_t cp) {
  for (const Span& s : list)
    if (cp >= s.first && cp <= s.last) return &s;
  return nullptr;
}

inline std::size_t count(const std::vector<Span>& list) {
  std::size_t n = 0;
  for (const Span& s : list) n += s.last - s.first + 1;
  return n;
}

// The five tables below U+2000 as the category lists state them.
struct LowerTable {
  char32_t first;
  char32_t last;
  std::vector<Span> covered;
  std::vector<Span> other;
  std::vector<Span> zz;
  std::vector<Span> spanning;
};

inline const std::vector<LowerTable>& lowerTables() {
  static const std::vector<LowerTable> tables = {
      {0x0000, 0x007F, spans("0000-007F"), {}, {}, {}},
      {0x0080, 0x01FF, spans("0080-01FF"), spans("00A7:So 00AD:Pd 00B6:So"),
       spans("00A0 00A8 00AA 00AF 00B2-00B5 00B8-00BA 00BC-00BE 0132-0133 013F-0140 0149 017F "
             "01C4-01CC 01F1-01F3"),
       {}},
      {0x0200, 0x0902,
       spans("0200-021F 0222-02AD 02B0-02EE 0300-0362 0374-0375 037A 037E 0384-03CE 03D0-03D7 "
             "03DA-03F3 0400-0486 0488-0489 048C-04C4 04C7-04C8 04CB-04CC 04D0-04F5 04F8-04F9 "
             "0531-0556 0559-055F 0561-0587 0589-058A 0591-05C4 05D0-061F 0621-063A 0640-0655 "
             "0660-066D 0670-06ED 06F0-06FE 0700-070D 070F-072C 0730-074A 0780-0902"),
       spans("023A-0294:Ll 02B9-02BA:Sk 02C6-02CF:Sk 02EC:Sk 0374:Sk 038B-038D:Lu 03A2:Lu 05BE:Po "
             "05EB-05EE:Lo 05F5-061C:Po 06DD-06DE:Me 07B1-08E2:Mn"),
       spans("02B0-02B8 02D8-02DD 02E0-02E4 037A 0384 03D0-03D2 03D5-03D6 03F0-03F2 0587 0675-0678"),
       spans("0233-02AD:Ll 02BB-02C1:Lm 0300-0362:Mn 03AC-03CE:Ll 0430-045F:Ll 0531-0556:Lu "
             "0561-0586:Ll 05F3-061F:Po 0679-06D3:Lo 0730-074A:Mn 07A6-0902:Mn")},
      {0x0903, 0x1DFF,
       spans("0903 0905-0939 093C-094D 0950-0954 0958-0970 0981-0983 0985-09B9 09BC 09BE-09C4 "
             "09C7-09CD 09D7 09DC-09E3 09E6-09FA 0A02 0A05-0A39 0A3C 0A3E-0A4D 0A59-0A5E 0A66-0A74 "
             "0A81-0A83 0A85-0AB9 0ABC-0ACD 0AD0 0AE0 0AE6-0AEF 0B01-0B03 0B05-0B39 0B3C-0B43 "
             "0B47-0B4D 0B56-0B57 0B5C-0B61 0B66-0B70 0B82-0B83 0B85-0BB9 0BBE-0BCD 0BD7 0BE6-0BF2 "
             "0C01-0C03 0C05-0C39 0C3E-0C44 0C46-0C56 0C60-0C61 0C66-0C6F 0C82-0C83 0C85-0CB9 "
             "0CBE-0CC4 0CC6-0CCD 0CD5-0CD6 0CDE-0CE1 0CE6-0CEF 0D02-0D03 0D05-0D39 0D3E-0D43 "
             "0D46-0D4D 0D57 0D60-0D61 0D66-0D6F 0D82-0D83 0D85-0DC6 0DCA 0DCF-0DD6 0DD8-0DF4 "
             "0E01-0E3A 0E3F-0E5B 0E81-0EC4 0EC6 0EC8-0ECD 0ED0-0ED9 0EDC-0EDD 0F00-0F6A 0F71-0F8B "
             "0F90-0FBC 0FBE-0FCF 1000-102A 102C-1039 1040-1059 10A0-10C5 10D0-10F6 10FB 1100-135A "
             "1361-137C 13A0-1676 1680-169C 16A0-16F0 1780-17DC 17E0-17E9 1800-180E 1810-1819 "
             "1820-18A9"),
       spans("098D-09B5:Lo 09C9-09CA:Mc 09DE:Lo 0A0B-0A37:Lo 0A43-0A4A:Mn 0A5D:Lo 0A8E-0AB4:Lo "
             "0AC6:Mn 0ACA:Mc 0B0D-0B34:Lo 0B49-0B4A:Mc 0B5E:Lo 0B83:Mc 0B8B-0BAD:Lo 0BC3-0BC9:Mc "
             "0C0D-0C29:Lo 0C49-0C54:Mn 0C8D-0CB4:Lo 0CC9:Mc 0CDF:Lo 0D0D-0D11:Lo 0D49:Mc "
             "0D97-0DBF:Lo 0DD5:Mn 0DE0-0DF1:Mc 0E83-0EA6:Lo 0EBE-0EBF:Lo 0F14:So 0F48:Lo 0F98:Mn "
             "0FCD:So 10D0-10F6:Lo 1249-1317:Lo 1369-1371:Nd 13A0-1400:Lo 166D:Po 16EE-16F0:No "
             "17B4-17B5:Mc 17D7:Po 17DC:Po 180B-180D:Cf 1879-1886:Lo"),
       spans("0E33 0EB3 0EDC-0EDD 0F0C 0F77 0F79"),
       spans("093E-0940:Mc 09BE-09C0:Mc 0A3E-0A40:Mc 0ABE-0AC0:Mc 0C3E-0C40:Mn 0D3E-0D40:Mc "
             "0D85-0DC6:Lo 0EBD-0EC4:Lo 0FBE-0FC5:So 10A0-10C5:Lu 1100-135A:Lo 13A0-166C:Lo "
             "16A0-16EA:Lo 17BE-17C5:Mc 1820-1842:Lo 1844-18A8:Lo")},
      {0x1E00, 0x1FFF,
       spans("1E00-1E9B 1EA0-1F15 1F18-1F1D 1F20-1F45 1F48-1F4D 1F50-1F57 1F59-1FDB 1FDD-1FEF "
             "1FF2-1FFE"),
       spans("1EFA-1EFE:Ll 1F5A-1F5E:Lu 1F7E-1F7F:Ll 1FB5:Ll 1FC5:Ll 1FD4-1FD5:Ll 1FF5:Ll"),
       spans("1E9A 1FBD 1FBF-1FC0 1FFE"), spans("1EF9-1F07:Ll 1F70-1F87:Ll")},
  };
  return tables;
}

// Stretches of the upper ranges whose unassigned code points still take a category.
inline const std::vector<Span>& stretches() {
  static const std::vector<Span> list =
      spans("232B-244A:So 2500-266E:So 2670-2767:So 2794-2E9E:So 3400-A48C:Lo A490-A4C6:So "
            "F900-FA6A:Lo FB2A-FB4E:Lo");
  return list;
}

// Raw facts of every BMP code point, from the fixture.
struct Facts {
  std::string gc16[0x2000];
  bool compat16[0x2000] = {};
  bool assigned30[0x10000] = {};
  std::string gc32[0x10000];
  bool compat32[0x10000] = {};
  std::map<char32_t, char32_t> lower16;
  std::map<char32_t, char32_t> upper16;
};

inline const Facts& facts() {
  static const Facts* loaded = [] {
    auto* f = new Facts();
    std::ifstream in(std::string(CORVEX_FIXTURES_DIR) + "/unicode_bmp_facts.txt");
    if (!in) throw std::runtime_error("unicode_bmp_facts.txt missing");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string kind, a, b;
      row >> kind >> a >> b;
      const auto first = static_cast<char32_t>(std::stoul(a, nullptr, 16));
      const auto second = static_cast<char32_t>(std::stoul(b, nullptr, 16));
      if (kind == "G") {
        std::string gc;
        int compat = 0;
        row >> gc >> compat;
        for (char32_t c = first; c <= second; ++c) {
          f->gc16[c] = gc;
          f->compat16[c] = compat != 0;
        }
      } else if (kind == "H") {
        int assigned = 0, compat = 0;
        std::string gc;
        row >> assigned >> gc >> compat;
        for (char32_t c = first; c <= second; ++c) {
          f->assigned30[c] = assigned != 0;
          f->gc32[c] = gc;
          f->compat32[c] = compat != 0;
        }
      } else if (kind == "L") {
        f->lower16[first] = second;
      } else if (kind == "U") {
        f->upper16[first] = second;
      }
    }
    return f;
  }();
  return *loaded;
}

// Category of a BMP code point by the rules.
inline std::string categoryOf(char32_t cp) {
  if (cp < 0x2000) {
    for (const LowerTable& t : lowerTables()) {
      if (cp < t.first || cp > t.last) continue;
      if (!find(t.covered, cp)) return "";
      if (find(t.zz, cp)) return "ZZ";
      if (const Span* s = find(t.other, cp)) return s->code;
      return facts().gc16[cp];
    }
    return "";
  }
  if (cp == 0xFFFC || cp == 0xFFFD) return "";
  const Facts& f = facts();
  if (f.assigned30[cp] && f.gc32[cp] != "Cn") return f.compat32[cp] ? "ZZ" : f.gc32[cp];
  if (const Span* s = find(stretches(), cp)) return s->code;
  return "";
}

inline std::vector<unsigned char> utf8(char32_t cp) {
  if (cp < 0x80) return {static_cast<unsigned char>(cp)};
  if (cp < 0x800) return {static_cast<unsigned char>(0xC0 | (cp >> 6)), static_cast<unsigned char>(0x80 | (cp & 0x3F))};
  return {static_cast<unsigned char>(0xE0 | (cp >> 12)), static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)),
          static_cast<unsigned char>(0x80 | (cp & 0x3F))};
}

inline std::int64_t packedOf(char32_t cp) {
  std::int64_t v = 0;
  for (unsigned char b : utf8(cp)) v = v * 256 + b;
  return v;
}

// The code point that packed value v is the UTF-8 form of (one to three octets), or -1.
inline std::int64_t decode(std::int64_t v) {
  auto cont = [](std::int64_t b) { return b >= 0x80 && b <= 0xBF; };
  if (v < 0x80) return v;
  if (v <= 0xFFFF) {
    const std::int64_t b1 = v >> 8, b2 = v & 0xFF;
    if (b1 >= 0xC2 && b1 <= 0xDF && cont(b2)) return ((b1 & 0x1F) << 6) | (b2 & 0x3F);
    return -1;
  }
  if (v <= 0xFFFFFF) {
    const std::int64_t b1 = v >> 16, b2 = (v >> 8) & 0xFF, b3 = v & 0xFF;
    if (b1 < 0xE0 || b1 > 0xEF || !cont(b2) || !cont(b3)) return -1;
    if (b1 == 0xE0 && b2 < 0xA0) return -1;
    return ((b1 & 0x0F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
  }
  return -1;
}

// The spanning ranges of the lower tables as packed values, in table order.
struct PackedSpan {
  std::int64_t first;
  std::int64_t last;
  std::string code;
};

inline const std::vector<PackedSpan>& packedSpans() {
  static const std::vector<PackedSpan> list = [] {
    std::vector<PackedSpan> out;
    for (const LowerTable& t : lowerTables())
      for (const Span& s : t.spanning) out.push_back({packedOf(s.first), packedOf(s.last), s.code});
    return out;
  }();
  return list;
}

// Category of any packed value below that of U+2000, malformed values included.
inline std::string categoryOfPacked(std::int64_t v) {
  const std::int64_t cp = decode(v);
  if (cp >= 0) return categoryOf(static_cast<char32_t>(cp));
  for (const PackedSpan& s : packedSpans())
    if (v >= s.first && v <= s.last) return s.code;
  return "";
}

}  // namespace oracle
