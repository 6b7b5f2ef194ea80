// Comparison forms of texts, fields and subfields: NormString in the UTF-8 and 8-bit modes, the
// whole-field forms of the two schemes, the NACO forms and the subfield lists per format and tag.
#include <algorithm>
#include <array>

#include "charset/unicode_property_tables.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/error.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// Forms of the 8-bit bytes: the Voyager set, and MARC-8 with the OCLC set.
struct ByteForms {
  std::array<std::string, 256> voyager;
  std::array<std::string, 256> marc8;
};

const ByteForms& byteForms() {
  static const ByteForms forms = [] {
    ByteForms f;
    auto each = [&f](int low, int high, const std::string& voyager, const std::string& marc8) {
      for (int b = low; b <= high; ++b) {
        f.voyager[static_cast<std::size_t>(b)] = voyager;
        f.marc8[static_cast<std::size_t>(b)] = marc8;
      }
    };
    auto both = [&each](int low, int high, const std::string& form) { each(low, high, form, form); };
    auto same = [&each](int low, int high) {
      for (int b = low; b <= high; ++b) each(b, b, std::string(1, static_cast<char>(b)), std::string(1, static_cast<char>(b)));
    };
    each(0x00, 0x1A, " ", "");
    each(0x1C, 0x1E, " ", "");
    for (auto [low, high] : {std::pair{0x20, 0x22}, {0x24, 0x25}, {0x28, 0x2A}, {0x2C, 0x2F}, {0x3A, 0x40}, {0x5C, 0x5C},
                             {0x7B, 0x7B}, {0x7D, 0x7D}})
      both(low, high, " ");
    same(0x23, 0x23);
    same(0x26, 0x26);
    same(0x2B, 0x2B);
    same(0x30, 0x39);
    same(0x41, 0x5A);
    for (int b = 0x61; b <= 0x7A; ++b) both(b, b, std::string(1, static_cast<char>(b - 0x20)));
    each(0x87, 0x87, " ", "");
    each(0xA0, 0xA0, "L", "");
    for (auto [low, form] : {std::pair{0xA1, "L"}, {0xA2, "O"}, {0xA3, "D"}, {0xA4, "TH"}, {0xA5, "AE"}, {0xA6, "OE"}}) {
      both(low, low, form);
      both(low + 0x10, low + 0x10, form);
    }
    both(0xA9, 0xA9, "\xA9");
    both(0xAA, 0xAA, " ");
    each(0xAB, 0xAB, " ", "");
    both(0xAC, 0xAC, "O");
    both(0xBC, 0xBC, "O");
    both(0xAD, 0xAD, "U");
    both(0xBD, 0xBD, "U");
    each(0xAF, 0xAF, "A", "");
    both(0xB8, 0xB8, "I");
    both(0xB9, 0xB9, " ");
    both(0xBA, 0xBA, "D");
    each(0xBE, 0xBE, "B", "L");
    each(0xBF, 0xBF, "G", "");
    for (int d = 0; d <= 9; ++d) {
      const std::string digit(1, static_cast<char>('0' + d));
      each(0xC0 + d, 0xC0 + d, digit, d <= 1 ? "L" : "");
      each(0xD0 + d, 0xD0 + d, digit, "");
    }
    // MARC-8's sharp s and euro sign (C7, C8) key as their UTF-8 forms do.
    each(0xC7, 0xC7, "7", "SS");
    each(0xC8, 0xC8, "8", " ");
    each(0xCA, 0xCD, " ", "");
    each(0xDA, 0xDD, " ", "");
    return f;
  }();
  return forms;
}

// Code points of the Windows-1252 bytes 80-9F (the five unassigned ones keep their C1 value).
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Collapses blank runs in s from `start` on (a blank right before `start` counts) and, with
// trim, drops a leading and a trailing blank of that part.
void collapseBlanks(std::string& s, std::size_t start, bool trim) {
  std::size_t w = start;
  for (std::size_t r = start; r < s.size(); ++r) {
    const char c = s[r];
    if (c == ' ' && (trim ? (w == start || s[w - 1] == ' ') : (w > 0 && s[w - 1] == ' '))) continue;
    s[w++] = c;
  }
  s.resize(w);
  if (trim && w > start && s.back() == ' ') s.pop_back();
}

// Octets of the character at i: the count its lead octet announces when that many follow as
// continuation octets, else 1 (a malformed lead stands alone).
std::size_t wholeCharacterOctets(std::string_view text, std::size_t i, std::size_t announced) {
  if (announced <= 1 || i + announced > text.size()) return 1;
  for (std::size_t k = i + 1; k < i + announced; ++k)
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 1;
  return announced;
}

std::string_view trimView(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool tagIn(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

constexpr const char* kAllLowercaseCodes = "abcdefghijklmnopqrstuvwxyz";

// Whether G0 holds ASCII (or EACC, where earlier writers put references) after the escape at
// esc, as the translation into UTF-8 reads the designations: a G1 designation or an escape that
// begins no sequence leaves it as it was.
bool normG0AsciiAfterEscape(std::string_view text, std::size_t esc, bool before) {
  const auto at = [text, esc](std::size_t k) { return esc + k < text.size() ? text[esc + k] : '\0'; };
  const char c = at(1);
  if (c == 's' || c == 'g' || c == 'b' || c == 'p') return c == 's';
  if (c != '(' && c != ')' && c != '$') return before;
  const bool second = at(2) == '!' || (c == '$' && (at(2) == '(' || at(2) == ')' || at(2) == ',' || at(2) == '-'));
  const char final = at(second ? 3 : 2);
  if (final < 0x21 || final > 0x7E) return before;
  if (c == '$') return final == '1' && (!second || at(2) == ',');  // a multibyte set names both registers
  if (c == ')') return before;
  return !second && final == 'B';
}

// The end of a run of quotation marks designated into G0 by the escape at esc (the basic Arabic
// set's double quotation marks, the basic Greek set's guillemets and double quotation marks, as
// the writers put them between escapes), and of the escape back to ASCII that closes it; 0 when
// the escape designates no such run.
std::size_t normQuotationRunEnd(std::string_view text, std::size_t esc, bool& backToAscii) {
  if (esc + 3 >= text.size() || text[esc + 1] != '(') return 0;
  const char set = text[esc + 2];
  if (set != '3' && set != 'S') return 0;
  const auto quotationMark = [set](char c) { return set == '3' ? c == 0x79 || c == 0x7A : c >= 0x30 && c <= 0x33; };
  std::size_t end = esc + 3;
  while (end < text.size() && quotationMark(text[end])) ++end;
  if (end == esc + 3 || (end < text.size() && text[end] != kEscape && text[end] != kDelimiter)) return 0;
  backToAscii = false;
  if (end + 1 < text.size() && text[end] == kEscape) {
    if (text[end + 1] == 's') {
      backToAscii = true;
      return end + 2;
    }
    if (end + 2 < text.size() && text[end + 1] == '(' && text[end + 2] == 'B') {
      backToAscii = true;
      return end + 3;
    }
  }
  return end;
}

// At most this many UTF-8 character forms are kept per record object.
constexpr std::size_t kUtf8NormFormsKept = 8192;

}  // namespace

// ---- Comparison form of a text --------------------------------------------------------------------

Utf8MarcRecordClass::NormWalk Utf8MarcRecordClass::beginNormWalk() {
  NormWalk w;
  const auto setIs = [this](char letter) { return characterSetOut_.size() == 1 && characterSetOut_[0] == letter; };
  if (isUtf8_ || setIs('L')) {
    const std::size_t scheme = charObject_.NormalizationScheme() == "P" ? 1 : 0;
    std::array<std::string, 128>& ascii = asciiNormForms_[scheme];
    if (!asciiNormFormsReady_[scheme]) {
      for (std::size_t b = 0; b < ascii.size(); ++b) {
        const char c = static_cast<char>(b);
        charObject_.setUtf8Char(std::string_view(&c, 1));
        ascii[b] = charObject_.Utf8CharNorm();
      }
      asciiNormFormsReady_[scheme] = true;
      bool usable = true;
      for (std::size_t b = 0; b < ascii.size(); ++b) {
        usable = usable && ascii[b].size() <= 1;
        asciiNormOctets_[scheme][b] = ascii[b].empty() ? std::int16_t{-1} : static_cast<unsigned char>(ascii[b][0]);
      }
      asciiNormOctetsUsable_[scheme] = usable;
    }
    w.ascii = &ascii;
    w.windows1252 = !isUtf8_;
  } else {
    w.byteForms = setIs('V') ? &byteForms().voyager : &byteForms().marc8;
  }
  return w;
}

std::size_t Utf8MarcRecordClass::appendNormFormsUnit(NormWalk& w, std::string& out, std::string_view text,
                                                     std::size_t i) {
  const char c = text[i];
  const auto b = static_cast<unsigned char>(c);
  if (w.ascii != nullptr) {
    if (b < 0x80) {
      out += (*w.ascii)[b];
      return i + 1;
    }
    if (w.windows1252) {
      charObject_.setUtf8Char(Utf8CharClass::Utf8Of(b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char32_t>(b)));
      out += charObject_.Utf8CharNorm();
      return i + 1;
    }
    const std::size_t n =
        wholeCharacterOctets(text, i, static_cast<std::size_t>(charObject_.Utf8CharOctets(text.substr(i, 1))));
    charObject_.setUtf8Char(text.substr(i, n));
    out += charObject_.Utf8CharNorm();
    return i + n;
  }
  if (c == kEscape) {
    // Quotation marks of another set key as the ASCII quotation mark, their escapes as nothing;
    // any other run under another set's escape keeps the escape rule below.
    bool backToAscii = false;
    if (const std::size_t end = normQuotationRunEnd(text, i, backToAscii); end != 0) {
      out += ' ';
      w.greek = false;
      w.g0Ascii = backToAscii;
      return end;
    }
  }
  if (w.greek) {
    // The Greek-symbol set: alpha, beta and gamma give A, B and G, anything else nothing; an
    // escape sequence or a delimiter ends it.
    if (c == kEscape) {
      w.greek = false;
      w.g0Ascii = normG0AsciiAfterEscape(text, i, w.g0Ascii);
      return i + 2;
    }
    if (c != kDelimiter) {
      if (c == 'a') out += 'A';
      if (c == 'b') out += 'B';
      if (c == 'c') out += 'G';
      return i + 1;
    }
    w.greek = false;
  }
  if (c == kDelimiter) {  // the delimiter and its code become one blank; a subfield starts in ASCII
    out += ' ';
    w.g0Ascii = true;
    return i + 2;
  }
  if (c == kEscape) {
    w.greek = i + 1 < text.size() && text[i + 1] == 'g';
    w.g0Ascii = normG0AsciiAfterEscape(text, i, w.g0Ascii);
    return i + 2;
  }
  if (c == '&' && w.g0Ascii) {
    std::size_t length = 0;
    char32_t cp = 0;
    if (hexReferenceAt(text.substr(i), true, length, cp)) {
      appendReferenceForm(*w.byteForms, out, cp);
      return i + length;
    }
  }
  out += (*w.byteForms)[b];
  return i + 1;
}

// A reference stands for its character. An 8-bit set reads that character as the vendor sets
// write it (the substitute of a character MARC-8 lacks, else the character), canonically
// decomposed: an ASCII character by the set's table, any other by its comparison form where that
// is ASCII, else as nothing. So a key is the same whether the record's text holds the character's
// reference or the vendor set's form of it.
void Utf8MarcRecordClass::appendReferenceForm(const std::array<std::string, 256>& byteForms, std::string& out,
                                              char32_t cp) {
  if (cp < 0x80) {
    out += byteForms[cp];
    return;
  }
  Utf8CharClass character;
  std::string written;
  if (!character.SubstituteUtf8Char(Utf8CharClass::Utf8Of(cp), written)) written = Utf8CharClass::Utf8Of(cp);
  std::string decomposed;
  unicode_tables::appendCanonicalDecomposition(written, decomposed);
  for (std::size_t i = 0; i < decomposed.size();) {
    const auto b = static_cast<unsigned char>(decomposed[i]);
    if (b < 0x80) {
      out += byteForms[b];
      ++i;
      continue;
    }
    const std::size_t n = wholeCharacterOctets(decomposed, i, b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4);
    character.setUtf8Char(std::string_view(decomposed).substr(i, n));
    const std::string form = character.Utf8CharNorm();
    if (std::all_of(form.begin(), form.end(), [](char f) { return static_cast<unsigned char>(f) < 0x80; }))
      out += form;
    i += n;
  }
}

void Utf8MarcRecordClass::appendNormForms(std::string& out, std::string_view text) {
  NormWalk w = beginNormWalk();
  const std::size_t scheme = w.ascii == &asciiNormForms_[1] ? 1 : 0;
  if (w.byteForms != nullptr) {
    // The 8-bit sets: an octet outside a Greek-symbol run that is neither a delimiter, an escape
    // nor the start of a reference is its form from the table.
    const std::array<std::string, 256>& forms = *w.byteForms;
    static constexpr std::array<bool, 256> kUnitStarts = [] {
      std::array<bool, 256> starts{};
      for (const char c : {kDelimiter, kEscape, '&'}) starts[static_cast<unsigned char>(c)] = true;
      return starts;
    }();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
      if (w.greek || kUnitStarts[static_cast<unsigned char>(text[i])]) {
        i = appendNormFormsUnit(w, out, text, i);
        continue;
      }
      std::size_t end = i + 1;
      while (end < n && !kUnitStarts[static_cast<unsigned char>(text[end])]) ++end;
      std::size_t at = out.size();
      out.resize(at + (end - i));
      for (; i < end; ++i) {
        const std::string& form = forms[static_cast<unsigned char>(text[i])];
        if (form.size() == 1) {
          out[at++] = form[0];
        } else if (!form.empty()) {
          out.resize(at);
          out += form;
          at = out.size();
          out.resize(at + (end - i - 1));
        }
      }
      out.resize(at);
    }
    return;
  }
  if (w.ascii == nullptr || !asciiNormOctetsUsable_[scheme]) {
    for (std::size_t i = 0; i < text.size();) i = appendNormFormsUnit(w, out, text, i);
    return;
  }
  // Runs of ASCII octets are written straight from the octet table; a UTF-8 character's form is
  // taken once and kept; the character object ends on the last such character, as one by one.
  const std::array<std::int16_t, 128>& octets = asciiNormOctets_[scheme];
  std::string_view lastCharacter;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
    if (end > i) {
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      char* to = out.data() + at;
      for (; i < end; ++i) {
        const std::int16_t form = octets[static_cast<unsigned char>(text[i])];
        if (form >= 0) *to++ = static_cast<char>(form);
      }
      out.resize(static_cast<std::size_t>(to - out.data()));
      continue;
    }
    if (w.windows1252) {
      i = appendNormFormsUnit(w, out, text, i);
      continue;
    }
    const std::size_t n =
        wholeCharacterOctets(text, i, static_cast<std::size_t>(charObject_.Utf8CharOctets(text.substr(i, 1))));
    std::uint64_t key = static_cast<std::uint64_t>(scheme) << 40 | static_cast<std::uint64_t>(n) << 32;
    for (std::size_t k = 0; k < n; ++k) key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
    lastCharacter = text.substr(i, n);
    if (const auto known = utf8NormForms_.find(key); known != utf8NormForms_.end()) {
      out += known->second;
    } else {
      charObject_.setUtf8Char(lastCharacter);
      std::string form = charObject_.Utf8CharNorm();
      out += form;
      if (utf8NormForms_.size() < kUtf8NormFormsKept) utf8NormForms_.emplace(key, std::move(form));
    }
    i += n;
  }
  if (!lastCharacter.empty()) charObject_.setUtf8Char(lastCharacter);
}

std::string Utf8MarcRecordClass::NormString(const std::string& text, bool trim) {
  std::string out;
  out.reserve(text.size());
  appendNormForms(out, text);
  collapseBlanks(out, 0, trim);
  return out;
}

// ---- Whole fields and NACO forms ------------------------------------------------------------------

namespace {

// Restores the record's scheme when a whole-field form ends.
struct SchemeRestorer {
  std::string& recordScheme;
  Utf8CharClass& charObject;
  std::string saved;
  ~SchemeRestorer() {
    recordScheme = saved;
    charObject.setNormalizationScheme(saved);
  }
};

}  // namespace

// ---- Comparison forms of stored subfields ------------------------------------------------------

namespace {

// The format of a first subfield under a leader too short to hold position 6 (kept out of line:
// the common note then needs no frame of its own).
[[gnu::noinline]] char normNoteFormatOfShortLeader(const Utf8MarcRecordClass& r) {
  return r.GetLeaderValue(6, 1) == "z" ? 'A' : 'B';
}

}  // namespace

void Utf8MarcRecordClass::noteNormSource(SfdEntry& s, std::uint8_t path) {
  NormSource& n = s.NormFrom;
  n.Path = path;
  n.Utf8 = isUtf8_;
  n.Set = characterSetOut_.empty() ? '\0' : characterSetOut_[0];
  const std::string& scheme = charObject_.NormalizationScheme();
  n.Scheme = scheme.size() == 1 && scheme[0] == 'P' ? 'P' : 'V';
  if (path == 2) n.Format = leader_.size() > 6 ? (leader_[6] == 'z' ? 'A' : 'B') : normNoteFormatOfShortLeader(*this);
  if (eagerNormForms_) [[unlikely]] computeNormForms(cur(), s);
}

struct Utf8MarcRecordClass::NormSourceScope {
  Utf8MarcRecordClass& record;
  const bool utf8;
  const std::string set;
  const std::string scheme;
  NormSourceScope(Utf8MarcRecordClass& r, const NormSource& n)
      : record(r), utf8(r.isUtf8_), set(r.characterSetOut_), scheme(r.charObject_.NormalizationScheme()) {
    record.isUtf8_ = n.Utf8;
    if (n.Set == '\0')
      record.characterSetOut_.clear();
    else
      record.characterSetOut_.assign(1, n.Set);
    useScheme(n.Scheme);
  }
  ~NormSourceScope() {
    record.isUtf8_ = utf8;
    record.characterSetOut_ = set;
    record.charObject_.setNormalizationScheme(scheme);
  }
  void useScheme(char c) { record.charObject_.setNormalizationScheme(std::string_view(&c, 1)); }
};

void Utf8MarcRecordClass::computeNormForms(const FldEntry& f, const SfdEntry& s) {
  NormSource& n = s.NormFrom;
  if (n.Path == 0) return;
  // The state of the storage, restored afterwards.
  NormSourceScope scope(*this, n);
  const auto useScheme = [&scope](char c) { scope.useScheme(c); };
  if (n.Path == 1) {
    s.Norm = NormString(s.Text, true);
    s.NormNaco = s.Norm;
  } else if (n.Path == 2) {
    const std::string comparison =
        s.Code == "a" ? RemoveNonfilingCharacters(std::string(1, n.Format), f.Tag, f.Indicators, s.Text) : s.Text;
    useScheme('V');
    s.Norm = NormString(comparison, true);
    useScheme('P');
    s.NormNaco = s.Code == "a" ? nacoFormOfA(comparison) : NormString(s.Text, true);
  } else {
    s.Norm = NormString(n.HasRaw ? s.Norm : s.Text, true);
    s.NormNaco = s.Code == "a" ? nacoFormOfA(s.Text) : s.Norm;
  }
  n = NormSource{};
}

// The form's first octet is that of the first unit giving anything but blanks: the walk stops there.
int Utf8MarcRecordClass::sfdNormFirstOctetOf(const FldEntry& f, const SfdEntry& s) {
  const NormSource& n = s.NormFrom;
  if (n.Path == 0) return s.Norm.empty() ? -1 : static_cast<unsigned char>(s.Norm[0]);
  NormSourceScope scope(*this, n);
  std::string comparison;
  if (n.Path == 2 && s.Code == "a")
    comparison = RemoveNonfilingCharacters(std::string(1, n.Format), f.Tag, f.Indicators, s.Text);
  const std::string& text = n.Path == 2 ? (s.Code == "a" ? comparison : s.Text) : n.HasRaw ? s.Norm : s.Text;
  if (n.Path == 2) scope.useScheme('V');
  NormWalk w = beginNormWalk();
  std::string unit;
  for (std::size_t i = 0; i < text.size();) {
    unit.clear();
    i = appendNormFormsUnit(w, unit, text, i);
    const std::size_t at = unit.find_first_not_of(' ');
    if (at != std::string::npos) return static_cast<unsigned char>(unit[at]);
  }
  return -1;
}

// Reads of the forms compute them once; the object's observable state stays as it was.
const std::string& Utf8MarcRecordClass::sfdNormOf(const FldEntry& f, const SfdEntry& s) const {
  if (s.NormFrom.Path != 0) const_cast<Utf8MarcRecordClass*>(this)->computeNormForms(f, s);
  return s.Norm;
}

const std::string& Utf8MarcRecordClass::sfdNormNacoOf(const FldEntry& f, const SfdEntry& s) const {
  if (s.NormFrom.Path != 0) const_cast<Utf8MarcRecordClass*>(this)->computeNormForms(f, s);
  return s.NormNaco;
}

std::string Utf8MarcRecordClass::nacoFormOfA(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos && comma + 1 < text.size()) {
    appendNormForms(out, std::string_view(text).substr(0, comma));
    collapseBlanks(out, 0, true);
    out += ", ";
    const std::size_t right = out.size();
    appendNormForms(out, std::string_view(text).substr(comma + 1));
    collapseBlanks(out, right, true);
  } else {
    appendNormForms(out, text);
    collapseBlanks(out, 0, true);
  }
  return out;
}

std::string Utf8MarcRecordClass::NormalizeWholeField(const std::string& scheme, const std::string& format,
                                                     const std::string& tag, const std::string& indicators,
                                                     const std::string& text, std::string& subfieldsOfInterest) {
  SchemeRestorer restore{normalizationScheme_, charObject_, normalizationScheme_};
  const bool naco = scheme == "P";
  normalizationScheme_ = naco ? "P" : "V";
  charObject_.setNormalizationScheme(normalizationScheme_);
  const std::string list = ListSubfieldsForNormalization(format, tag);
  subfieldsOfInterest.clear();
  std::string indicatorsCopy = indicators;  // the nonfiling indicator is reset on this copy only

  std::string_view rest(text);
  if (const std::size_t a = rest.find("\x1F" "a"); a != std::string_view::npos) rest = trimView(rest.substr(a + 2));
  std::string_view code = "a";
  std::string out;
  out.reserve(text.size() + 8);
  // Appends the collapsed, trimmed comparison form of t.
  auto appendNorm = [this, &out](std::string_view t) {
    const std::size_t start = out.size();
    appendNormForms(out, t);
    collapseBlanks(out, start, true);
  };
  while (!rest.empty()) {
    std::string_view sub;
    bool taken = false;
    std::string_view next;
    bool hasNext = false;
    const std::size_t d = rest.find(kDelimiter);
    if (d == std::string_view::npos) {
      sub = trimView(rest);
      taken = true;
      rest = {};
    } else if (d == 0) {
      next = rest.substr(1, 1);
      hasNext = true;
      rest = trimView(rest.substr(std::min<std::size_t>(2, rest.size())));
    } else {
      sub = trimView(rest.substr(0, d));
      taken = true;
      next = rest.substr(d + 1, 1);
      hasNext = true;
      rest = rest.substr(std::min(d + 2, rest.size()));
    }
    if (taken && list.find(code) != std::string::npos) {
      if (code == "a") {
        const std::string a =
            RemoveNonfilingCharacters(format, tag, indicatorsCopy, std::string(sub), indicatorsCopy);
        subfieldsOfInterest.append("\x1F" "a").append(a);
        if (naco) {
          out.append("\x1F" "a").append(nacoFormOfA(a));
        } else {
          out += ' ';
          appendNorm(a);
        }
      } else {
        subfieldsOfInterest.append(1, kDelimiter).append(code).append(sub);
        if (!naco) {
          out += ' ';
          appendNorm(sub);
        } else if (!(format == "A" && (code == "w" || (!code.empty() && isDigit(code[0]))))) {
          out.append(1, kDelimiter).append(code);
          appendNorm(sub);
        }
      }
    }
    if (hasNext) code = next;
  }
  collapseBlanks(out, 0, true);
  return out;
}

std::string Utf8MarcRecordClass::GenerateNacoFormFromRaw(const std::string& /*tag*/, const std::string& field) {
  std::string_view rest(field);
  std::string_view code = "a";
  if (!rest.empty() && rest[0] == kDelimiter) {
    code = rest.substr(1, 1);
    rest = rest.substr(std::min<std::size_t>(2, rest.size()));
  }
  std::string out;
  out.reserve(field.size() + 2);
  while (!rest.empty()) {
    std::string_view sub;
    std::string_view next;
    bool hasNext = false;
    const std::size_t d = rest.find(kDelimiter);
    if (d == std::string_view::npos) {
      sub = rest;
      rest = {};
    } else {
      sub = rest.substr(0, d);
      next = rest.substr(d + 1, 1);
      hasNext = true;
      rest = rest.substr(std::min(d + 2, rest.size()));
    }
    if (code == "a") {
      out.assign("\x1F" "a").append(nacoFormOfA(std::string(trimView(sub))));
    } else if (code.empty() || (code != "w" && !isDigit(code[0]))) {
      out.append(1, kDelimiter).append(code);
      const std::size_t start = out.size();
      appendNormForms(out, sub);
      collapseBlanks(out, start, true);
    }
    if (hasNext) code = next;
  }
  return out;
}

std::string Utf8MarcRecordClass::ListSubfieldsForNormalization(const std::string& format, const std::string& tag) const {
  if (format == "A") {
    std::string codes;
    if (tagIn(tag, {"100", "400", "500", "700"}))
      codes = "abcdfgklmnoprsqt";
    else if (tagIn(tag, {"110", "410", "510", "710"}))
      codes = "abcdfgklmnoprst";
    else if (tagIn(tag, {"111", "411", "511", "711"}))
      codes = "acdefgklnpsqt";
    else if (tagIn(tag, {"130", "430", "530", "730"}))
      codes = "adfgklmnoprst";
    else if (tagIn(tag, {"150", "450", "550", "750"}))
      codes = "abcd";
    else if (tagIn(tag, {"151", "451", "551", "751"}))
      codes = "a";
    else if (tagIn(tag, {"155", "455", "555", "755"}))
      codes = "ab";
    else if (tagIn(tag, {"180", "480", "580", "780", "181", "481", "581", "781", "182", "482", "582", "782", "185",
                         "485", "585", "785"}))
      codes = "";
    else
      codes = kAllLowercaseCodes;
    return codes + "vxyz";
  }
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos) {
    std::string codes;
    // $e (relator term) counts for personal names, as the whole-field forms require.
    if (tagIn(tag, {"100", "400", "500", "600", "700", "800"}))
      codes = "abcdefgklmnoprsqt";
    else if (tagIn(tag, {"110", "410", "510", "610", "710", "810"}))
      codes = "abcdfgklmnoprst";
    else if (tagIn(tag, {"111", "411", "511", "611", "711", "811"}))
      codes = "acdefgklnpsqt";
    else if (tagIn(tag, {"130", "440", "490", "530", "630", "730", "830"}))
      codes = "adfgklmnoprst";
    else if (tagIn(tag, {"210", "211", "245", "246", "740"}))
      codes = "abnp";
    else if (tag == "650")
      codes = "abcd";
    else if (tag == "651")
      codes = "a";
    else if (tag == "655")
      codes = "ab";
    else
      codes = kAllLowercaseCodes;
    if (!tag.empty() && tag[0] == '6') codes += "vxyz";
    return codes;
  }
  return kAllLowercaseCodes;
}

void Utf8MarcRecordClass::setNormalizationScheme(const std::string& value) {
  // The value is checked before it is stored: a rejected one leaves the scheme in force.
  const std::string letter = platform::asciiUpper(platform::Trim(value)).substr(0, 1);
  if (letter != "P" && letter != "V") platform::raiseInvalidProperty(kSource, "NormalizationScheme");
  normalizationScheme_ = letter;
  charObject_.setNormalizationScheme(letter);
}

void Utf8MarcRecordClass::KeepOnlyCharactersInSet(std::string& text, const std::string& set) const {
  text.erase(std::remove_if(text.begin(), text.end(), [&set](char c) { return set.find(c) == std::string::npos; }),
             text.end());
}
