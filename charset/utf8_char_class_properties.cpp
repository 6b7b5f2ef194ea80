// Utf8CharClass: General Category with its cache, simple case mappings and compatibility folds.

#include <limits>

#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "platform/error.h"

namespace {

// Source name passed to platform::raiseOverflow.
constexpr std::string_view kPropertiesSource = "Utf8CharClass";

using unicode_tables::CategoryTable;
using unicode_tables::CompatFoldTable;

// Looks up packed value v in one interval table and returns the category code that table holds for
// it.
std::string categoryIn(CategoryTable table, std::int64_t v) {
  return std::string(unicode_tables::findCategory(unicode_tables::categoryTable(table), v));
}

// The table of Utf8CharCategory's intervals that holds packed value v.
CategoryTable categoryTableOf(std::int64_t v) {
  if (v < 0x80) return CategoryTable::k0000;
  if (v < 0xC880) return CategoryTable::k0080;
  if (v < 0xE0A483) return CategoryTable::k0200;
  if (v < 0xE1B880) return CategoryTable::k0903;
  if (v < 0xE28080) return CategoryTable::k1E00;
  if (v < 0xE2BC80) return CategoryTable::k2000;
  if (v < 0xE38A80) return CategoryTable::k2F00;
  if (v < 0xEA8EB3) return CategoryTable::k3280;
  if (v < 0xEFB480) return CategoryTable::kA3B3;
  if (v < 0xEFBC81) return CategoryTable::kFD00;
  return CategoryTable::kFF01;
}

// A missing mapping becomes an empty text, which Utf8CharCompatFold reads as "no fold".
std::string foldIn(CompatFoldTable table, std::int32_t v) {
  const char* fold = unicode_tables::findMapping(unicode_tables::compatFoldTable(table), v);
  return fold ? std::string(fold) : std::string();
}

}  // namespace

// ---- General Category ---------------------------------------------------------------------------

std::string Utf8CharClass::Utf8CharCategory() const {
  // The flag is set before the look-up, and category_ is then kept, so later calls skip the
  // tables. Whatever changes utf8CharAsc_ must clear categoryKnown_, or the old category is
  // returned.
  if (categoryKnown_) return category_;
  categoryKnown_ = true;
  const std::int64_t v = utf8CharAsc_;
  // The chain splits the packed range at the same bounds as categoryTableOf. Values from 0xE28080
  // upward go to Utf8CharCategoryUpperRanges.
  if (v < 0x80) {
    category_ = Category0000();
  } else if (v < 0xC880) {
    category_ = Category0080();
  } else if (v < 0xE0A483) {
    category_ = Category0200();
  } else if (v < 0xE1B880) {
    category_ = Category0903();
  } else if (v < 0xE28080) {
    category_ = Category1E00();
  } else {
    category_ = Utf8CharCategoryUpperRanges();
  }
  return category_;
}

// Works on its argument rather than the current character, and neither reads nor fills the
// category cache. Every code starting with 'L' counts as a letter. A value the table does not hold
// yields an empty code and false.
bool Utf8CharClass::Utf8CharIsLetter(std::string_view sUtf8Character) {
  const std::int64_t v = Utf8Asc(sUtf8Character);
  const std::string_view code = unicode_tables::findCategory(unicode_tables::categoryTable(categoryTableOf(v)), v);
  return !code.empty() && code[0] == 'L';
}

// Covers packed values from 0xE28080 up, the part Utf8CharCategory does not split itself.
std::string Utf8CharClass::Utf8CharCategoryUpperRanges() const {
  const std::int64_t v = utf8CharAsc_;
  if (v < 0xE2BC80) return Category2000();
  if (v < 0xE38A80) return Category2F00();
  if (v < 0xEA8EB3) return Category3280();
  if (v < 0xEFB480) return CategoryA3B3();
  if (v < 0xEFBC81) return CategoryFD00();
  return CategoryFF01();
}

// Each of these reads the current character's packed value from utf8CharAsc_ and searches only its
// own interval table.
std::string Utf8CharClass::Category0000() const { return categoryIn(CategoryTable::k0000, utf8CharAsc_); }
std::string Utf8CharClass::Category0080() const { return categoryIn(CategoryTable::k0080, utf8CharAsc_); }
std::string Utf8CharClass::Category0200() const { return categoryIn(CategoryTable::k0200, utf8CharAsc_); }
std::string Utf8CharClass::Category0903() const { return categoryIn(CategoryTable::k0903, utf8CharAsc_); }
std::string Utf8CharClass::Category1E00() const { return categoryIn(CategoryTable::k1E00, utf8CharAsc_); }
std::string Utf8CharClass::Category2000() const { return categoryIn(CategoryTable::k2000, utf8CharAsc_); }
std::string Utf8CharClass::Category2F00() const { return categoryIn(CategoryTable::k2F00, utf8CharAsc_); }
std::string Utf8CharClass::Category3280() const { return categoryIn(CategoryTable::k3280, utf8CharAsc_); }
std::string Utf8CharClass::CategoryA3B3() const { return categoryIn(CategoryTable::kA3B3, utf8CharAsc_); }
std::string Utf8CharClass::CategoryFD00() const { return categoryIn(CategoryTable::kFD00, utf8CharAsc_); }
std::string Utf8CharClass::CategoryFF01() const { return categoryIn(CategoryTable::kFF01, utf8CharAsc_); }

// ---- Case mappings ----------------------------------------------------------------------------------

std::string Utf8CharClass::Utf8CharLCase() const {
  // A character with no lower-case mapping is returned as it is.
  const char* lower = unicode_tables::findMapping(unicode_tables::lowerCaseTable(), utf8CharAsc_);
  return lower ? std::string(lower) : utf8Char_;
}

std::string Utf8CharClass::Utf8CharUCase() const {
  // As Utf8CharLCase, but with the upper-case table. An unmapped character is returned unchanged.
  const char* upper = unicode_tables::findMapping(unicode_tables::upperCaseTable(), utf8CharAsc_);
  return upper ? std::string(upper) : utf8Char_;
}

// ---- Compatibility folds ------------------------------------------------------------------------

std::string Utf8CharClass::Utf8CharCompatFold(std::string_view sChar) {
  const std::int64_t packed = Utf8Asc(sChar);
  // Packed values above the std::int32_t range raise the overflow error before the narrowing cast
  // below.
  if (packed > std::numeric_limits<std::int32_t>::max()) platform::raiseOverflow(kPropertiesSource);
  const auto v = static_cast<std::int32_t>(packed);
  std::string fold;
  // The decimal bounds choose one fold table. Values 15708800..15710383 reach CompatFoldFC80 only
  // through the final else, since larger values are tested first for CompatFoldFE30. Example: 'A'
  // is 65, which is at most 13999999, so CompatFold0000 is used.
  if (v <= 13999999) {
    fold = CompatFold0000(v);
  } else if (v <= 14858910) {
    fold = CompatFold0800(v);
  } else if (v <= 14912445) {
    fold = CompatFold2E9F(v);
  } else if (v <= 15707535) {
    fold = CompatFold32FE(v);
  } else if (v <= 15708799) {
    fold = CompatFoldFB50(v);
  } else if (v > 15710383) {
    fold = CompatFoldFE30(v);
  } else {
    fold = CompatFoldFC80(v);
  }
  // A character with no fold returns the input text unchanged.
  return fold.empty() ? std::string(sChar) : fold;
}

// Each returns an empty text when its table has no entry for v.
std::string Utf8CharClass::CompatFold0000(std::int32_t v) { return foldIn(CompatFoldTable::k0000, v); }
std::string Utf8CharClass::CompatFold0800(std::int32_t v) { return foldIn(CompatFoldTable::k0800, v); }
std::string Utf8CharClass::CompatFold2E9F(std::int32_t v) { return foldIn(CompatFoldTable::k2E9F, v); }
std::string Utf8CharClass::CompatFold32FE(std::int32_t v) { return foldIn(CompatFoldTable::k32FE, v); }
std::string Utf8CharClass::CompatFoldFB50(std::int32_t v) { return foldIn(CompatFoldTable::kFB50, v); }
std::string Utf8CharClass::CompatFoldFC80(std::int32_t v) { return foldIn(CompatFoldTable::kFC80, v); }
std::string Utf8CharClass::CompatFoldFE30(std::int32_t v) { return foldIn(CompatFoldTable::kFE30, v); }
