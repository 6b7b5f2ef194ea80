// State, constructor, the record-string test and the accessors of the loaded form.
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"

using namespace marc_record_internal;

namespace {

// Decimal value of the leading digits of a leader number; blanks are ignored, 0 when none.
long leadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (!isDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

Utf8MarcRecordClass::Utf8MarcRecordClass(Variant variant) : variant_(variant) {
  // Step 1: the 653 sort digit, the national authority institutions and the filing years.
  sortingIndicatorFor653Field_ = "9";
  nationalAuthorityInstitutions_ = "DLC DNLM";
  // Step 2: input order for the three groups with rules of their own.
  for (const char* format : {"A", "B", "H"}) {
    ClearFldOrder(format);
    SetFldOrder(format, "000", "999", 9);
  }
  // Steps 3 and 5: the constant tables, the default leader and the default 008 patterns.
  BuildTables();
  australianSubdivisionPractice_ = false;
  // Step 4: character sets, format and scheme.
  characterSetInDeclared_ = "V";
  characterSetOut_ = "V";
  isUtf8_ = false;
  marcRecordFormat_ = "B";
  normalizationScheme_ = "V";
  characterSetOut8Bit_ = "V";
  // Step 6: the built-in orders of all four groups.
  SetDefaultOrders();
}

Utf8MarcRecordClass::~Utf8MarcRecordClass() = default;

bool Utf8MarcRecordClass::IsMarc(const std::string& record) {
  isMarcErrorText_.clear();
  // The correction library's object reads a string under 50 octets when it is a well-formed
  // record (a leader, one entry and its field, as a record of a 245 alone); any fault of one is
  // its being too short. Every other object takes no string under 50 octets.
  const bool shortString = record.size() < 50;
  if (shortString && !IsCorrectionLibraryVariant()) {
    isMarcErrorText_ = "Too short to be a MARC record";
    return false;
  }
  auto fail = [this, shortString](const char* message) {
    isMarcErrorText_ = shortString ? "Too short to be a MARC record" : message;
    return false;
  };
  if (record.size() < 26) return fail("Too short to be a MARC record");
  for (std::size_t i = 0; i < 5; ++i)
    if (!isDigit(record[i])) return fail("First 5 characters not all numeric");
  const long declared = leadingNumber(std::string_view(record).substr(0, 5));
  if (declared > static_cast<long>(record.size()) || (shortString && declared != static_cast<long>(record.size())))
    return fail("Record length in leader does not match actual record length");
  const long base = leadingNumber(std::string_view(record).substr(12, 5));
  if (base > declared) return fail("Base address of data longer than record length");
  if (base <= 0) return fail("Base address of data unacceptable");
  if (record[static_cast<std::size_t>(base - 1)] != kEndOfField)
    return fail("Directory does not end with end-of-field character");
  if (record.back() != kEndOfRecord) return fail("Record does not end with end-of-record character");
  if (record[record.size() - 2] != kEndOfField) return fail("Last field does not end with end-of-field character");
  return true;
}

std::string Utf8MarcRecordClass::FldDirectory() const { return hasField() ? cur().DirectoryEntry : std::string(); }

void Utf8MarcRecordClass::DumpArray(const std::string& tags, bool includeSubfields) const {
  // A diagnostic walk that reads every selected entry and its slots; it reports nothing.
  std::size_t seen = 0;
  for (const FldEntry& f : fields_) {
    if (!tags.empty() && !TagCompare(tags, f.Tag)) continue;
    seen += f.Tag.size();
    if (includeSubfields)
      for (const SfdEntry& s : f.Subfields) seen += s.Code.size();
  }
  (void)seen;
}
