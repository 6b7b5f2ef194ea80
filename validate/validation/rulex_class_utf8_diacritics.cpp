// The diacritic test: every listed diacritic of the record's fields on an allowed base, double
// diacritics in their two halves, base pairs and runs of diacritics as listed combinations.
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

using rulex::contains;

// One field as the test walks it.
struct HeldField {
  std::int16_t Index = 0;
  std::string Tag;
  std::string Text;
  std::int8_t NonLatin = -1;  // not known yet
};

}  // namespace

void RulexClassUtf8::CheckDiacritics() {
  Seam("CheckDiacritics");
  if (AllSingleDiacritics.empty()) return;
  const bool utf8 = CharacterSetOut_ == "U";
  const std::string& all = AllSingleDiacritics;
  const std::int16_t saved = m_oMarcRecord.FldPointer();

  // The fields as held, in the output set; their joined text stands for the record string.
  std::vector<HeldField> fields;
  std::string held;
  m_oMarcRecord.FldMoveTop();
  while (m_oMarcRecord.FldMoveNext(true)) {
    HeldField f;
    f.Index = m_oMarcRecord.FldPointer();
    f.Tag = m_oMarcRecord.FldTag();
    f.Text = m_oMarcRecord.FldText();
    held += f.Text;
    held += '\x1E';
    fields.push_back(std::move(f));
  }

  // Octets of the character at i (one in 8-bit text).
  auto width = [&](const std::string& s, std::size_t i) -> std::size_t {
    if (!utf8) return 1;
    if (i >= s.size()) {
      const std::size_t n = static_cast<std::size_t>(m_oChar.Utf8CharOctets(std::string_view(s).substr(i, 1)));
      return n == 0 || i + n > s.size() ? 1 : n;
    }
    // The lead octet's count, as Utf8CharOctets gives it.
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return i + n > s.size() ? 1 : n;
  };
  auto charAt = [&](const std::string& s, std::size_t i) { return s.substr(i, width(s, i)); };
  // Start of the character that ends just before i (i > 0).
  auto previousStart = [&](const std::string& s, std::size_t i) -> std::size_t {
    if (!utf8) return i - 1;
    return static_cast<std::size_t>(Utf8CharClass::Utf8CharFindFirstOctet(s, static_cast<std::int32_t>(i)) - 1);
  };
  auto isDiacritic = [&](const std::string& c) { return !c.empty() && contains(all, c); };
  auto isMark = [&](const std::string& c) {
    m_oChar.setUtf8Char(c);
    return m_oChar.Utf8CharCategory() == "Mn";
  };

  for (std::int16_t k = 1; k <= SingleDiacriticsCount; ++k) {
    const DiacriticEntry& entry = SingleDiacritics[static_cast<std::size_t>(k)];
    const std::string& d = entry.Diacritic;
    if (d.empty() || !contains(held, d)) continue;

    for (HeldField& f : fields) {
      const std::string& text = f.Text;
      if (!contains(text, d)) continue;
      m_oMarcRecord.setFldPointer(f.Index);
      if (f.NonLatin < 0) {
        f.NonLatin = 0;
        if (m_oMarcRecord.SfdFindFirst("a", "")) {
          f.NonLatin = m_oMarcRecord.SfdNormFirstOctet() > 127 ? 1 : 0;
        }
      }
      if (f.NonLatin == 1) continue;

      const std::size_t n = text.size();
      for (std::size_t i = 0; i < n; i += width(text, i)) {
        if (!utf8) {
          // 8-bit text is walked octet by octet: straight to the next occurrence.
          i = text.find(d, i);
          if (i == std::string::npos) break;
        } else if (text[i] != d[0] || text.compare(i, d.size(), d) != 0) {
          continue;
        }

        // Base character and run.
        std::string run = d, base;
        std::size_t runStart = i;  // where the run's octets begin (UTF-8: the run precedes d)
        std::size_t baseAt = std::string::npos;
        if (!utf8) {
          std::size_t q = i + 1;
          while (q < n && isDiacritic(text.substr(q, 1))) run += text[q++];
          if (q < n) baseAt = q;
        } else if (i > 0) {
          std::size_t q = previousStart(text, i);
          for (;;) {
            const std::string c = charAt(text, q);
            if (!isDiacritic(c)) {
              baseAt = q;
              break;
            }
            run = c + run;
            runStart = q;
            if (q == 0) break;
            q = previousStart(text, q);
          }
        }
        const bool several = run.size() > d.size();

        auto prefix = [&]() {
          const std::string norm = m_oMarcRecord.FldNorm();
          return f.Tag + " (" + platform::Trim(m_oMarcRecord.SafeMid(norm, 1, 20));
        };
        auto report = [&](const std::string& middle, std::size_t markAt, std::size_t markLength) {
          ReportInternalError(52, f.Tag, 0, 0, prefix() + middle + DiacriticContext(text, markAt + 1, markLength));
        };

        if (baseAt == std::string::npos) {
          report(") contains '" + entry.Name + "' with no associated base character", i, d.size());
          continue;
        }
        base = charAt(text, baseAt);
        const std::string b = m_oMarcRecord.SafeLCase(base);
        const std::string shown = CharacterDisplayForm(b);
        const std::string& bases = entry.BaseCharacters;

        if (!entry.PairFlag) {
          if (!contains(bases, b) || b == " ") {
            report(") contains '" + entry.Name + "' on unrecognized base character " + shown, i, d.size());
            continue;
          }
        } else if (entry.FirstHalf) {
          if (!contains(bases, " " + b)) {
            report(") contains '" + entry.Name + " left half' on unrecognized base character " + shown, i, d.size());
            continue;
          }
          const std::string second =
              k < SingleDiacriticsCount ? SingleDiacritics[static_cast<std::size_t>(k) + 1].Diacritic : std::string();
          bool found = false;
          if (!utf8) {
            found = baseAt + 1 < n && !second.empty() && text.compare(baseAt + 1, second.size(), second) == 0;
          } else {
            std::size_t r = i + d.size();
            while (r < n && isMark(charAt(text, r))) r += width(text, r);
            if (r < n) {
              std::size_t s = r + width(text, r);
              if (s < n) {
                std::string c = charAt(text, s);
                if (c != second && isMark(c)) {
                  s += c.size();
                  c = s < n ? charAt(text, s) : std::string();
                }
                found = !second.empty() && c == second;
              }
            }
          }
          if (!found) {
            report(") has first half of '" + entry.Name + "' not followed by second half", i, d.size());
            continue;
          }
        } else if (entry.SecondHalf) {
          if (!contains(bases, b + " ")) {
            report(") contains '" + entry.Name + " right half' on unrecognized base character " + shown, i, d.size());
            continue;
          }
          const std::string first = SingleDiacritics[static_cast<std::size_t>(k) - 1].Diacritic;
          bool found = false;
          if (!utf8) {
            found = i >= 2 && text.compare(i - 2, first.size(), first) == 0;
          } else if (baseAt >= 2) {
            std::size_t q = previousStart(text, baseAt);
            for (;;) {
              const std::string c = charAt(text, q);
              if (c == first) {
                found = true;
                break;
              }
              if (!isMark(c) || q == 0) break;
              q = previousStart(text, q);
            }
          }
          if (!found) {
            report(") has second half of '" + entry.Name + "' not preceded by first half ", i, d.size());
            continue;
          }
        } else {
          if (!contains(bases, " " + b)) {
            report(") contains '" + entry.Name + "' on unrecognized base character " + shown, i, d.size());
            continue;
          }
          const std::size_t at = utf8 ? i + d.size() : i + 2;
          const std::string next = at < n ? charAt(text, at) : std::string();
          if (next.empty() || !contains(bases, " " + b + next + " ")) {
            if (utf8)
              report(") contains '" + entry.Name + "' accompanied by undefined base character pair '" + b + "'", i,
                     d.size());
            else
              report(") contains '" + entry.Name + "' not accompanied by defined base character pair" + b, i,
                     d.size());
            continue;
          }
        }

        if (!several) continue;
        // Once per run: from its first diacritic (8-bit) or its last (UTF-8).
        if (!utf8) {
          if (i > 0 && isDiacritic(text.substr(i - 1, 1))) continue;
        } else {
          const std::size_t after = i + d.size();
          if (after < n && isDiacritic(charAt(text, after))) continue;
        }
        const DiacriticEntry* combination = nullptr;
        for (std::int16_t c = 1; c <= DiacriticCombinationsCount; ++c)
          if (DiacriticCombinations[static_cast<std::size_t>(c)].Diacritic == run) {
            combination = &DiacriticCombinations[static_cast<std::size_t>(c)];
            break;
          }
        if (contains(DiacriticCombinationKeys, ":" + run + ":") && combination != nullptr &&
            contains(combination->BaseCharacters, b))
          continue;
        const std::size_t markAt = combination != nullptr ? runStart : i;
        report(") contains unknown diacritic combination (" + DiacriticNames(run) + ") on base character " + shown,
               markAt, combination != nullptr ? run.size() : d.size());
      }
    }
  }
  m_oMarcRecord.setFldPointer(saved);
}

std::string RulexClassUtf8::DiacriticContext(const std::string& fieldText, std::size_t position,
                                             std::size_t length) {
  static const std::string marker = "<|?|?|>";
  std::string s = m_oMarcRecord.SafeStuff(fieldText, static_cast<std::int32_t>(position),
                                          static_cast<std::int16_t>(length), marker);
  s = m_oMarcRecord.Marc2MsoftAscii(m_oMarcRecord.AddSpacesAroundDelimiters(s), 1);
  const std::size_t at = s.find(marker);
  s = m_oMarcRecord.ReplaceCharacters(s, marker, "#", false);
  const std::size_t start = at != std::string::npos && at > 6 ? at - 7 : 0;
  return " (" + platform::Trim(start < s.size() ? s.substr(start, 21) : std::string()) + ")";
}

std::string RulexClassUtf8::CharacterDisplayForm(const std::string& text) {
  if (text.empty()) return {};
  const std::size_t n = static_cast<std::size_t>(m_oChar.Utf8CharOctets(text.substr(0, 1)));
  if (n <= 1 || n > text.size()) return "'" + text.substr(0, 1) + "'";
  m_oChar.setUtf8Char(text.substr(0, n));
  return "[+U" + m_oChar.UcsHex() + "]";
}

std::string RulexClassUtf8::DiacriticNames(const std::string& characters) {
  const bool utf8 = CharacterSetOut_ == "U";
  std::string out;
  for (std::size_t i = 0; i < characters.size();) {
    std::size_t n = 1;
    if (utf8) {
      n = static_cast<std::size_t>(m_oChar.Utf8CharOctets(std::string_view(characters).substr(i, 1)));
      if (n == 0 || i + n > characters.size()) n = 1;
    }
    const std::string c = characters.substr(i, n);
    std::string name;
    for (std::int16_t k = 1; k <= SingleDiacriticsCount && name.empty(); ++k)
      if (SingleDiacritics[static_cast<std::size_t>(k)].Diacritic == c) name = SingleDiacritics[static_cast<std::size_t>(k)].Name;
    if (name.empty()) name = CharacterDisplayForm(c);
    if (!out.empty()) out += "+";
    out += name;
    platform::doEvents();
    i += n;
  }
  return out;
}
