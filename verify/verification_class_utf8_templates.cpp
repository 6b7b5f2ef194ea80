// VerificationClassUtf8: subfield role templates and the small heading text helpers.

#include "platform/events.h"
#include "platform/runtime.h"
#include "verify/role_templates.h"
#include "verify/verification_class_utf8.h"

std::string VerificationClassUtf8::SubfieldTemplateForTag(const std::string& tag, bool withSubdivisions,
                                                          bool nameTitle, bool authority) {
  return role_templates::TemplateForTag(tag, withSubdivisions, nameTitle, authority);
}

std::string VerificationClassUtf8::JoinHeadingPart(const std::string& heading, const std::string& part,
                                                   const std::string& role) const {
  if (heading.empty()) return part;
  if (role.size() > 1 && role[1] == ' ') return heading + " " + part;
  return heading + recordObject_.MarcDelimiter() + role.substr(0, 1) + part;
}

std::string VerificationClassUtf8::AppendSubfield(const std::string& text, const std::string& code,
                                                  const std::string& value) const {
  return platform::Trim(text + recordObject_.MarcDelimiter() + code + value);
}

std::string VerificationClassUtf8::RemoveSubfield(std::string text, const std::string& delimiterAndCode) {
  if (delimiterAndCode.empty()) return text;
  const std::string delimiter = delimiterAndCode.substr(0, delimiterAndCode.size() - 1);
  for (std::size_t at = text.find(delimiterAndCode); at != std::string::npos; at = text.find(delimiterAndCode)) {
    const std::size_t next = text.find(delimiter, at + delimiterAndCode.size());
    if (at == 0)
      text = next == std::string::npos ? std::string() : text.substr(next);
    else
      text = text.substr(0, at) + (next == std::string::npos ? std::string() : text.substr(next));
  }
  return text;
}

void VerificationClassUtf8::DropFinalFullStop(std::string& text) {
  if (text.empty() || text.back() != '.') return;
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return;
  const std::string word = recordObject_.NormString(text.substr(blank + 1), true);
  if (std::string_view("*CO*INC*PPT*LTD*DR*ETC*CENT*DEPT*BART*").find("*" + word + "*") != std::string_view::npos)
    return;
  text.pop_back();
  if (!text.empty() && text.back() >= 'A' && text.back() <= 'Z') text += '.';
}

void VerificationClassUtf8::NormalizeSeriesStatement(std::string& text) {
  Utf8MarcRecordClass& r = recordObject_;
  const std::string d = r.MarcDelimiter();
  const std::string da = d + "a", dv = d + "v", dx = d + "x";
  std::string t = text;

  // 1. From the first $a on.
  if (t.compare(0, d.size(), d) == 0) {
    if (t.compare(0, da.size(), da) != 0) {
      const std::size_t a = t.find(da);
      t = a == std::string::npos ? t.substr(std::min(t.size(), d.size() + 1)) : t.substr(a + da.size());
    } else {
      t = t.substr(da.size());
    }
    t = platform::Trim(t);
  }
  // 2. A parallel title goes; the numbering stays.
  auto dropParallel = [&](bool keepBlank) {
    const std::size_t eq = t.find(" =");
    if (eq == std::string::npos) return;
    std::string part = keepBlank ? t.substr(0, eq + 1) : platform::Trim(std::string_view(t).substr(0, eq));
    const std::size_t v = t.find(dv, keepBlank ? eq : 0);
    if (part.find(dv) == std::string::npos && v != std::string::npos) {
      if (keepBlank) {
        part += t.substr(v);
      } else {
        const std::size_t next = t.find(d, v + dv.size());
        part += t.substr(v, next == std::string::npos ? std::string::npos : next - v);
      }
    }
    t = part;
  };
  dropParallel(false);
  // 3. Further titles joined.
  for (std::size_t a = t.find(da); a != std::string::npos; a = t.find(da)) {
    platform::doEvents();
    std::string before = t.substr(0, a);
    const std::string after = t.substr(a + da.size());
    const std::size_t v = before.find(dv);
    if (v != std::string::npos) {
      before = platform::Trim(std::string_view(before).substr(0, v));
      if (!before.empty() && (before.back() == ';' || before.back() == ',')) before = platform::Trim(std::string_view(before).substr(0, before.size() - 1));
      t = before + ". " + after;
    } else {
      t = before + " " + after;
    }
  }
  // 4. A parallel title once more.
  dropParallel(true);
  // 5. Numbering.
  std::string title = t, numbering;
  const std::size_t v = t.find(dv);
  const std::size_t semicolon = t.find(" ;");
  if (v != std::string::npos) {
    numbering = platform::Trim(std::string_view(t).substr(v + dv.size()));
    title = platform::Trim(std::string_view(t).substr(0, v));
  } else if (semicolon != std::string::npos) {
    numbering = platform::Trim(std::string_view(t).substr(semicolon + 2));
    title = platform::Trim(std::string_view(t).substr(0, semicolon));
  } else {
    for (const char* mark : {" no.", " v.", " No."}) {
      const std::size_t at = t.find(mark);
      if (at == std::string::npos) continue;
      numbering = platform::Trim(std::string_view(t).substr(at));
      title = platform::Trim(std::string_view(t).substr(0, at));
      break;
    }
  }
  // 6-7. ISSN and any other subfield cut the title.
  std::size_t cut = title.find(dx);
  if (cut == std::string::npos) cut = title.find("ISSN");
  if (cut != std::string::npos) title = platform::Trim(std::string_view(title).substr(0, cut));
  cut = title.find(d);
  if (cut != std::string::npos) title = platform::Trim(std::string_view(title).substr(0, cut));
  // 8-9. Closing punctuation and a leading apostrophe.
  while (title.size() > 1 && std::string_view("',.;: ").find(title.back()) != std::string_view::npos) title.pop_back();
  if (!title.empty() && title[0] == '\'') title.erase(0, 1);
  // 10. A leading possessive or article goes.
  const std::size_t blank = title.find(' ');
  const std::size_t apostrophe = title.find('\'');
  const std::size_t end = std::min(blank, apostrophe);
  if (end != std::string::npos) {
    const std::string word = " " + r.NormString(title.substr(0, end), true) + " ";
    const std::string rest = platform::Trim(std::string_view(title).substr(std::min(title.size(), end + 1)));
    // The next word's first character, whole: a UTF-8 character, or in 8-bit text the octet
    // after the combining marks (0xE0 to 0xFE) that stand before it.
    const bool utf8 = r.IsUtf8();
    std::size_t lead = 0;
    while (!utf8 && lead < rest.size() && static_cast<unsigned char>(rest[lead]) >= 0xE0 &&
           static_cast<unsigned char>(rest[lead]) <= 0xFE)
      ++lead;
    std::size_t octets = lead < rest.size() ? 1 : 0;
    while (utf8 && lead + octets < rest.size() && (static_cast<unsigned char>(rest[lead + octets]) & 0xC0) == 0x80)
      ++octets;
    const std::string next = rest.substr(lead, octets);
    // The rest with its first letter in capitals: in 8-bit text a first character beyond ASCII is
    // that letter, and no later one is changed in its place.
    auto capitalized = [&] {
      if (utf8 || octets == 0 || static_cast<unsigned char>(rest[lead]) < 0x80) return r.UCaseFirstWord(rest, false);
      return r.UCaseFirstWord(rest.substr(0, lead + 1), false) + rest.substr(lead + 1);
    };
    if (std::string_view(" HIS HER ITS THEIR ").find(word) != std::string_view::npos) {
      if (!next.empty() && r.SafeUCase(next) == next) title = capitalized();
    } else if (std::string_view(" A AN DAS DER DIE EIN EINE EL GL GLI I IL L LA LAS LE LES LO LOS O THE UMA UN UNE ")
                   .find(word) != std::string_view::npos) {
      title = capitalized();
    }
  }
  // 11.
  text = da + title + (numbering.empty() ? std::string() : " ; " + dv + numbering);
}
