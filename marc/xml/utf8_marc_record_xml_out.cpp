// XMLRecordOut: the choice of form, the declaration, the end processing shared by every form,
// and MARCXML.
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "marc/xml/xml_text.h"

using marc_record_internal::isBibliographicFormat;
using marc_record_internal::replaceAll;

namespace {

constexpr std::string_view kMarcSlimNamespace = "http://www.loc.gov/MARC21/slim";
constexpr std::string_view kMarcSlimSchema = "http://www.loc.gov/standards/marcxml/schema/MARC21slim.xsd";
constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The patterns of the MARC 21 slim schema.
namespace marcxml {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool alnum(char c) { return digit(c) || upper(c) || lower(c); }

// [\d ]{5}[\dA-Za-z ]{1}[\dA-Za-z]{1}[\dA-Za-z ]{3}(2| )(2| )[\d ]{5}[\dA-Za-z ]{3}(4500|    )
bool leaderFits(std::string_view l) {
  if (l.size() != 24) return false;
  for (std::size_t i = 0; i < 24; ++i) {
    const char c = l[i];
    bool fits = false;
    if (i < 5 || (i >= 12 && i < 17))
      fits = digit(c) || c == ' ';
    else if (i == 6)
      fits = alnum(c);
    else if (i == 10 || i == 11)
      fits = c == '2' || c == ' ';
    else if (i < 20)
      fits = alnum(c) || c == ' ';
    else
      fits = true;
    if (!fits) return false;
  }
  return l.substr(20) == "4500" || l.substr(20) == "    ";
}

// 00[1-9A-Za-z]
bool controlTagFits(std::string_view t) {
  return t.size() == 3 && t[0] == '0' && t[1] == '0' && t[2] != '0' && alnum(t[2]);
}

// 0([1-9A-Z][0-9A-Z]) | 0([1-9a-z][0-9a-z]) | [1-9A-Z][0-9A-Z]{2} | [1-9a-z][0-9a-z]{2}
bool dataTagFits(std::string_view t) {
  if (t.size() != 3) return false;
  const std::size_t lead = t[0] == '0' ? 1 : 0;
  const auto upperTag = [&] {
    for (std::size_t i = lead; i < 3; ++i)
      if (!(digit(t[i]) || upper(t[i])) || (i == lead && t[i] == '0')) return false;
    return true;
  };
  const auto lowerTag = [&] {
    for (std::size_t i = lead; i < 3; ++i)
      if (!(digit(t[i]) || lower(t[i])) || (i == lead && t[i] == '0')) return false;
    return true;
  };
  return upperTag() || lowerTag();
}

// [\da-z ] each
bool indicatorsFit(std::string_view ind) {
  if (ind.size() < 2) return false;
  for (std::size_t i = 0; i < 2; ++i)
    if (!(digit(ind[i]) || lower(ind[i]) || ind[i] == ' ')) return false;
  return true;
}

// [\dA-Za-z!"#$%&'()*+,-./:;<=>?{}_^`~\[\]\\]
bool codeFits(std::string_view code) {
  constexpr std::string_view kMarks = "!\"#$%&'()*+,-./:;<=>?{}_^`~[]\\";
  return code.size() == 1 && (alnum(code[0]) || kMarks.find(code[0]) != std::string_view::npos);
}

}  // namespace marcxml

}  // namespace

// Every member a rendering may change, by name: the record, its character-set state and the
// cursors with what they stand on.
#define CORVEX_RECORD_SNAPSHOT_MEMBERS(X)                                                                      \
  X(marcRecordIn_) X(leader_) X(directory_) X(recordData_) X(marcRecordFormat_) X(isAuthority_)                \
  X(characterEncodingScheme_) X(isMarcErrorText_) X(fld008Length_) X(fldsWithSfdsOutOfOrder_) X(fields_)       \
  X(fldFirst_) X(fldLast_) X(fld008Index_) X(fldPointer_) X(sfdPointer_) X(fldWasFound_) X(sfdWasFound_)       \
  X(fldTopArmed_) X(fldBottomArmed_) X(sfdTopArmed_) X(sfdBottomArmed_) X(marcRecordModified_)                 \
  X(fldsOutOfOrder_) X(subfieldsOutOfOrder_) X(fldOrderChanged_) X(sfdOrderChanged_) X(marcRecordTranslated_)  \
  X(isNewRecord_) X(isUtf8_) X(isUtf8Lc_) X(characterSetInDeclared_) X(characterSetInLoaded_)                  \
  X(characterSetOut_) X(characterSetOut8Bit_) X(fldFindTags_) X(fldFindText_) X(sfdFindCodes_)                 \
  X(keyUpperBound_) X(loadIndexValid_) X(firstFieldOfKey_) X(translationTable_) X(translationTableName_)       \
  X(textsUnderL_) X(currentSfdOrderPattern_) X(selectedPatternVersion_) X(selectedPatternGroup_)              \
  X(selectedPatternTag_) X(sfdPatternOwed_) X(sfdPatternOwedTag_) X(sfdPatternOwedFormat_)

struct Utf8MarcRecordClass::RecordSnapshot {
#define CORVEX_SNAPSHOT_FIELD(m) decltype(Utf8MarcRecordClass::m) m{};
  CORVEX_RECORD_SNAPSHOT_MEMBERS(CORVEX_SNAPSHOT_FIELD)
#undef CORVEX_SNAPSHOT_FIELD
};

void Utf8MarcRecordClass::takeRecordSnapshot(RecordSnapshot& s) const {
#define CORVEX_SNAPSHOT_TAKE(m) s.m = m;
  CORVEX_RECORD_SNAPSHOT_MEMBERS(CORVEX_SNAPSHOT_TAKE)
#undef CORVEX_SNAPSHOT_TAKE
}

void Utf8MarcRecordClass::restoreRecordSnapshot(RecordSnapshot& s) {
#define CORVEX_SNAPSHOT_RESTORE(m) m = std::move(s.m);
  CORVEX_RECORD_SNAPSHOT_MEMBERS(CORVEX_SNAPSHOT_RESTORE)
#undef CORVEX_SNAPSHOT_RESTORE
}

std::string Utf8MarcRecordClass::XMLRecordOut(const std::int32_t& form) {
  xmlFieldsLeftOut_.clear();
  // A string that failed the load leaves at most its first 24 octets, no field and the reason.
  if (leader_.size() < 24 || (fields_.empty() && !isMarcErrorText_.empty())) return {};
  const std::string format = MarcRecordFormat();
  switch (form) {
    case 0:
      break;
    case 1:
    case 3:
    case 5:
      if (format != "A" && !isBibliographicFormat(format)) return {};
      break;
    case 2:
    case 4:
      if (!isBibliographicFormat(format)) return {};
      break;
    default:
      return {};
  }

  // The renderings translate the record into UTF-8 and MODS cuts subfield texts at a tab: the
  // record as found is put back on every exit, an error during a rendering included, so that
  // an octet without a UTF-8 form never comes back changed.
  struct Restore {
    Utf8MarcRecordClass& r;
    RecordSnapshot saved;
    ~Restore() { r.restoreRecordSnapshot(saved); }
  } restore{*this, {}};
  takeRecordSnapshot(restore.saved);

  // Every form is built from the record's UTF-8 form, so that every 8-bit set (the
  // multi-octet East Asian runs, Hebrew, Cyrillic, Arabic) comes out as its characters and is
  // escaped as such; the rendering then starts from the caller's cursors.
  if (CharacterSetOut() != "U") {
    setCharacterSetOut("U");
    setFldPointer(restore.saved.fldPointer_);
    setSfdPointer(restore.saved.sfdPointer_);
  }

  XmlOut out;
  out.ImageCollection = form == 5;
  out.Text.reserve(marcRecordIn_.size() * 2 + 1024);
  if (form == 0)
    XmlRecordOutMarcXml(out);
  else if (form == 2 || form == 4)
    XmlRecordOutDublinCore(out, form == 4);
  else if (format == "A")
    XmlRecordOutMads(out);
  else
    XmlRecordOutMods(out);
  if (out.Refused) return {};

  std::string text = xml_text::XmlCharactersOnly(out.Text);
  replaceAll(text, Utf8CharClass::Utf8Superscript0(), Utf8CharClass::Utf8Degree());
  return text;
}

void Utf8MarcRecordClass::XmlDeclaration(XmlOut& out) const {
  out.Text += "<?xml version=" + AddQuotes("1.0") + " encoding=" + AddQuotes("UTF-8") + " ?> \r\n";
}

void Utf8MarcRecordClass::XmlRecordOutMarcXml(XmlOut& out) {
  if (CharacterSetOut() != "U") setCharacterSetOut("U");
  XmlDeclaration(out);
  std::string& x = out.Text;
  x += "<marc:collection xmlns:marc=" + AddQuotes(std::string(kMarcSlimNamespace));
  x += "\r\n     xmlns:xsi=" + AddQuotes(std::string(kSchemaInstanceNamespace));
  x += "\r\n     xsi:schemaLocation=" + AddQuotes(std::string(kMarcSlimNamespace) + " " + std::string(kMarcSlimSchema));
  x += ">\r\n\t<marc:record>";

  const std::string leader = Leader().substr(0, 20) + "4500";
  if (!marcxml::leaderFits(leader)) {
    out.Refused = true;
    return;
  }
  x += kXmlLevel2;
  x += XmlTags("marc:leader", XmlConditionText(leader));

  // MARC21slim wants every control field before the first data field: the data fields are
  // gathered apart and follow the control fields, each kind in list order.
  std::string subfields, dataFields;
  FldMoveTop();
  while (FldMoveNext(true)) {
    if (FldDeleted()) continue;
    const std::string tag = FldTag();
    // A 000 (a directory entry without a tag) is no field of MARC 21: left out.
    if (tag == "000") continue;
    // Fields the slim schema holds under no tag: left out and named.
    if (FldIsControl() && tag.compare(0, 2, "00") != 0) {
      xmlFieldsLeftOut_.push_back("field " + tag + " left out: MARCXML holds a control field only under a tag 001-009");
      continue;
    }
    if (!FldIsControl() && marc_tags::isTagOfLetters(tag) && !marcxml::dataTagFits(tag)) {
      xmlFieldsLeftOut_.push_back("field " + tag + " left out: MARCXML holds no tag of mixed case");
      continue;
    }
    if (tag.compare(0, 2, "00") == 0) {
      if (!marcxml::controlTagFits(tag)) {
        out.Refused = true;
        return;
      }
      x += kXmlLevel2;
      x += XmlTags("marc:controlfield tag=" + AddQuotes(tag), XmlConditionText(FldText()));
      continue;
    }
    subfields.clear();
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      const std::string code = SfdCode();
      if (!marcxml::codeFits(code)) {
        out.Refused = true;
        return;
      }
      subfields += kXmlLevel3;
      subfields += XmlTags("marc:subfield code=" + AddQuotes(code), XmlConditionText(SfdText()));
    }
    if (subfields.empty()) continue;
    const std::string indicators = FldInd();
    if (!marcxml::dataTagFits(tag) || !marcxml::indicatorsFit(indicators)) {
      out.Refused = true;
      return;
    }
    dataFields += kXmlLevel2;
    dataFields += XmlTags("marc:datafield tag=" + AddQuotes(tag) + " ind1=" + AddQuotes(indicators.substr(0, 1)) +
                              " ind2=" + AddQuotes(indicators.substr(1, 1)),
                          subfields);
  }
  x += dataFields;
  x += "\r\n\t</marc:record>\r\n</marc:collection>";
}
