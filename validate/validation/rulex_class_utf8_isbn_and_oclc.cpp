// ISBN corrections in 020/024 and the OCLC numbers of 035.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/subfield_list.h"
#include "validate/validation/validation_helpers.h"

namespace {

using validation::subfieldsOf;
using validation::subfieldText;

using rulex::isDigit;

// The ISBN of an 020 $a: its text up to the first blank, when that is 9 digits and a check
// character, or 13 digits beginning 978 or 979. Anything else is passed over.
struct Isbn {
  bool thirteen = false;
  std::string number;
  std::string core;  // the 9 digits without prefix and check character
};

// Fills isbn only on success; the token is the text before the first blank, or all of it when
// there is none, since find then gives npos and substr runs to the end.
bool plainIsbn(const std::string& a, Isbn& isbn) {
  const std::string token = a.substr(0, a.find(' '));
  const auto digits = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (!isDigit(token[i])) return false;
    return true;
  };
  // Ten characters: nine digits and a check character that may be a digit, 'X' or 'x'. The check
  // character is not verified against the digits.
  if (token.size() == 10 && digits(0, 9) && (isDigit(token[9]) || token[9] == 'X' || token[9] == 'x')) {
    isbn = {false, token, token.substr(0, 9)};
    return true;
  }
  // Thirteen digits with a 978 or 979 prefix; the core is positions 3 to 11, which drops both the
  // prefix and the final check digit.
  if (token.size() == 13 && digits(0, 13) && (token.starts_with("978") || token.starts_with("979"))) {
    isbn = {true, token, token.substr(3, 9)};
    return true;
  }
  return false;
}

// A character that is not a digit counts as 0.
int digitValue(char c) { return isDigit(c) ? c - '0' : 0; }

// Weights run from 10 down to 2, and a result of 10 becomes "X". Example: core 030640615 gives sum
// 130; 130 % 11 = 9 and 11 - 9 = 2, so the result is 0306406152.
std::string isbn10From(const std::string& core) {
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += digitValue(core[i]) * static_cast<int>(10 - i);
  const int check = (11 - sum % 11) % 11;
  return core + (check == 10 ? std::string("X") : std::to_string(check));
}

// Always prefixes 978, with weights alternating 1 and 3. Example: 978030640615 sums to 93, 93 % 10
// = 3 and 10 - 3 = 7, so the result is 9780306406157.
std::string isbn13From(const std::string& core) {
  const std::string twelve = "978" + core;
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) sum += digitValue(twelve[i]) * (i % 2 == 0 ? 1 : 3);
  return twelve + std::to_string((10 - sum % 10) % 10);
}

// The field text after the ISBN: from the first place of the core, 10 characters on.
std::string restAfterCore(const std::string& fieldText, const std::string& core) {
  // Ten characters cover the nine core digits plus the check character in either form. Empty is
  // returned when the core is absent or too close to the end.
  const std::size_t at = fieldText.find(core);
  if (at == std::string::npos || at + 10 > fieldText.size()) return {};
  return fieldText.substr(at + 10);
}

// A 020 ISBN reduced to its core, with the field text that followed it, which is carried into any
// field made from it.
struct IsbnEntry {
  std::string core;
  std::string rest;
};

bool hasCore(const std::vector<IsbnEntry>& list, const std::string& core) {
  for (const IsbnEntry& e : list)
    if (e.core == core) return true;
  return false;
}

// Whether an entry before entry i of the list has the same core: one new form serves them all.
bool coreMetBefore(const std::vector<IsbnEntry>& list, std::size_t i) {
  for (std::size_t j = 0; j < i; ++j)
    if (list[j].core == list[i].core) return true;
  return false;
}

}  // namespace

void RulexClassUtf8::RelinkIsbn880(const std::string& oldTag) {
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  // Saves the current field, the 020 just added by the caller, because the 880 scan below moves
  // the pointer.
  const std::int16_t added = rec.FldPointer();
  const std::string link = validation::firstSubfield(rec.FldText(), '6');
  const std::size_t dash = link.find('-');
  if (dash != std::string::npos) {
    const std::int32_t n = validation::leadingNumber(link.substr(dash + 1));
    const std::string plain = oldTag + "-" + std::to_string(n);
    // For "880-3" or "880-03" with oldTag "024", plain is "024-3" and twoDigits is "024-03", so
    // either form of the back-link matches.
    const std::string twoDigits = oldTag + "-" + (n < 10 && n >= 0 ? "0" : "") + std::to_string(n);
    // Read before the loop, while the added field is still current.
    const std::string newTag = rec.FldTag();
    for (bool found = rec.FldFindFirst("880", ""); found; found = rec.FldFindNext("880", "")) {
      validation::SubfieldList subfields = subfieldsOf(rec.FldText());
      auto six = subfields.begin();
      while (six != subfields.end() && six->first != '6') ++six;
      if (six == subfields.end() || (six->second != twoDigits && six->second != plain)) continue;
      // Only the tag is swapped: "024-03" becomes "020-03", keeping everything from the fourth
      // character on. Only the first matching 880 is changed.
      six->second = newTag + six->second.substr(3);
      rec.setFldText(validation::joinSubfields(subfields));
      break;
    }
  }
  // Restores the added field as current for the caller.
  rec.setFldPointer(added);
}

void RulexClassUtf8::AdjustIsbns() {
  Seam("AdjustIsbns");
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  // Moves each 024 with first indicator "3" and a 978/979 $a into a new 020. Only subfields a, c,
  // z, 6 and 8 are kept, in their original order.
  if (MoveIsbnsFrom024To020_) {
    std::vector<std::string> made;
    for (bool found = rec.FldFindFirst("024", ""); found; found = rec.FldFindNext("024", "")) {
      bool haveA = false;
      const std::string a = validation::firstSubfield(rec.FldText(), 'a', &haveA);
      if (!haveA || rec.FldInd1() != "3" || !(a.starts_with("978") || a.starts_with("979"))) continue;
      std::string text;
      for (const auto& [code, value] : subfieldsOf(rec.FldText()))
        if (std::string_view("acz68").find(code) != std::string_view::npos) text += subfieldText(code, value);
      made.push_back(text);
      rec.FldDelete();
      m_bRecordModified = true;
    }
    // Each FldAdd makes the new 020 current, which RelinkIsbn880 relies on to repoint its 880.
    for (const std::string& text : made) {
      rec.FldAdd("020", "  ", text);
      RelinkIsbn880("024");
    }
  }

  // Adds the missing form of each ISBN: a 10-digit one for each 978 core that has only a 13-digit
  // form, and the reverse. A core repeated in several fields yields one new field.
  if (CreateDuplicateISBNs_) {
    std::vector<IsbnEntry> thirteen, ten;
    for (bool found = rec.FldFindFirst("020", ""); found; found = rec.FldFindNext("020", "")) {
      bool haveA = false;
      const std::string text = rec.FldText();
      Isbn isbn;
      if (!plainIsbn(validation::firstSubfield(text, 'a', &haveA), isbn) || !haveA) continue;
      // A 979 ISBN has no 10-digit form, so it takes no part.
      if (isbn.thirteen && !isbn.number.starts_with("978")) continue;
      (isbn.thirteen ? thirteen : ten).push_back({isbn.core, restAfterCore(text, isbn.core)});
    }
    // New fields are added only after the scan, so they are not read back as sources.
    std::vector<std::string> made;
    for (std::size_t i = 0; i < thirteen.size(); ++i)
      if (!hasCore(ten, thirteen[i].core) && !coreMetBefore(thirteen, i))
        made.push_back(subfieldText('a', isbn10From(thirteen[i].core)) + thirteen[i].rest);
    for (std::size_t i = 0; i < ten.size(); ++i)
      if (!hasCore(thirteen, ten[i].core) && !coreMetBefore(ten, i))
        made.push_back(subfieldText('a', isbn13From(ten[i].core)) + ten[i].rest);
    for (const std::string& text : made) {
      rec.FldAdd("020", "  ", text);
      m_bRecordModified = true;
    }
  } else if (RemoveDuplicateISBNs_) {
    std::vector<IsbnEntry> thirteen;
    for (bool found = rec.FldFindFirst("020", ""); found; found = rec.FldFindNext("020", "")) {
      Isbn isbn;
      if (plainIsbn(validation::firstSubfield(rec.FldText(), 'a'), isbn) && isbn.thirteen &&
          isbn.number.starts_with("978"))
        thirteen.push_back({isbn.core, {}});
    }
    for (bool found = rec.FldFindFirst("020", ""); found; found = rec.FldFindNext("020", "")) {
      Isbn isbn;
      // Thirteen-digit and unparseable 020s are always kept.
      if (!plainIsbn(validation::firstSubfield(rec.FldText(), 'a'), isbn) || isbn.thirteen) continue;
      if (!hasCore(thirteen, isbn.core)) continue;
      rec.FldDelete();
      m_bRecordModified = true;
    }
  }
}

// A "(OCoLC)" prefix in any case admits any text. Leading zeros are dropped, and fewer than 8
// significant digits are padded to 8. Example: "ocm00012345" gives "(OCoLC)ocm00012345", and
// "(OCoLC)123456789" gives "(OCoLC)ocn123456789". False when there is no nonzero digit.
bool RulexClassUtf8::NormalizeOclcNumber(const std::string& text, std::string& normalized) {
  if (platform::asciiUpper(text.substr(0, 7)) != "(OCOLC)") {
    // Without "(OCoLC)" only an OCLC prefix followed by digits alone ("ocmDCLC6114599B" is another
    // system's number).
    const std::string head = text.substr(0, 3);
    const std::size_t prefix = head == "ocm" || head == "ocl" || head == "ocn" ? 3 : text.starts_with("on") ? 2 : 0;
    // A bare prefix with nothing after it is rejected.
    if (prefix == 0 || text.size() == prefix ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix), text.end(), [](char c) { return isDigit(c); }))
      return false;
  }
  std::string digits;
  for (char c : text)
    if (isDigit(c) && !(digits.empty() && c == '0')) digits += c;
  if (digits.empty()) return false;
  // Eight digits take ocm unless they are 99999999, which, like any longer number, takes ocn.
  if (digits.size() < 8 || (digits.size() == 8 && digits != "99999999"))
    normalized = "(OCoLC)ocm" + std::string(8 - digits.size(), '0') + digits;
  else
    normalized = "(OCoLC)ocn" + digits;
  return true;
}

// The first pass records every 035 whose $a normalizes and marks the first field for each number
// as its keeper. The second pass deletes the other fields with that number and rewrites the
// keeper's $a to the normalized form. A 035 without a usable $a is left alone.
void RulexClassUtf8::AdjustOclcNumbers() {
  Seam("AdjustOclcNumbers");
  if (!RemoveDuplicateOclcNumbers_) return;
  Utf8MarcRecordClass& rec = m_oMarcRecord;
  struct Keeper {
    std::string number;
    std::int16_t field;
  };
  std::vector<Keeper> keepers;
  std::vector<std::pair<std::int16_t, std::string>> numbered;
  for (bool found = rec.FldFindFirst("035", ""); found; found = rec.FldFindNext("035", "")) {
    bool haveA = false;
    const std::string a = validation::firstSubfield(rec.FldText(), 'a', &haveA);
    std::string number;
    if (!haveA || !NormalizeOclcNumber(a, number)) continue;
    numbered.emplace_back(rec.FldPointer(), number);
    bool listed = false;
    for (const Keeper& k : keepers) listed = listed || k.number == number;
    if (!listed) keepers.push_back({number, rec.FldPointer()});
  }
  for (const auto& [field, number] : numbered) {
    rec.setFldPointer(field);
    bool keeps = false;
    // A field is kept only when it is the recorded keeper for its own number, so later duplicates
    // fail this test.
    for (const Keeper& k : keepers) keeps = keeps || (k.number == number && k.field == field);
    if (!keeps) {
      rec.FldDelete();
      m_bRecordModified = true;
      continue;
    }
    validation::SubfieldList subfields = subfieldsOf(rec.FldText());
    // Only the first $a is rewritten, the same one firstSubfield read in the first pass.
    for (auto& [code, value] : subfields) {
      if (code != 'a') continue;
      if (value != number) {
        value = number;
        rec.setFldText(validation::joinSubfields(subfields));
        m_bRecordModified = true;
      }
      break;
    }
  }
}
