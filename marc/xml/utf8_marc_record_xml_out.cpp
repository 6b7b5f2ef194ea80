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

}  // namespace

std::string Utf8MarcRecordClass::XMLRecordOut(const std::int32_t& form) {
  // The output set (with its "ULC" variant) and both cursors as found; put back on every exit,
  // an error during a rendering included.
  struct Restore {
    Utf8MarcRecordClass& r;
    std::string set;
    std::int16_t field;
    std::int16_t subfield;
    bool done = false;
    void now() {
      done = true;
      if (r.CharacterSetOut() != set && !(set == "ULC" && r.IsUtf8Lc())) r.setCharacterSetOut(set);
      r.setFldPointer(field);
      r.setSfdPointer(subfield);
    }
    ~Restore() {
      if (done) return;
      try {
        now();
      } catch (...) {
        // The rendering's own error is the one that propagates.
      }
    }
  } restore{*this, IsUtf8Lc() ? std::string("ULC") : CharacterSetOut(), FldPointer(), SfdPointer()};

  // Forms 1 to 5 are built from the record's UTF-8 form, as MARCXML is, so that every 8-bit set
  // (the multi-octet East Asian runs, Hebrew, Cyrillic, Arabic) comes out as its characters and
  // is escaped as such; the rendering then starts from the caller's cursors.
  auto inUtf8 = [this, &restore] {
    if (CharacterSetOut() == "U") return;
    setCharacterSetOut("U");
    setFldPointer(restore.field);
    setSfdPointer(restore.subfield);
  };

  XmlOut out;
  out.ImageCollection = form == 5;
  if (form >= 0 && form <= 5) out.Text.reserve(marcRecordIn_.size() * 2 + 1024);
  const std::string format = MarcRecordFormat();
  switch (form) {
    case 0:
      XmlRecordOutMarcXml(out);
      break;
    case 1:
    case 3:
    case 5:
      if (format != "A" && !isBibliographicFormat(format)) return {};
      inUtf8();
      if (format == "A")
        XmlRecordOutMads(out);
      else
        XmlRecordOutMods(out);
      break;
    case 2:
    case 4:
      if (!isBibliographicFormat(format)) return {};
      inUtf8();
      XmlRecordOutDublinCore(out, form == 4);
      break;
    default:
      break;
  }

  restore.now();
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

  x += kXmlLevel2;
  x += XmlTags("marc:leader", XmlConditionText(Leader().substr(0, 20) + "4500"));

  std::string subfields;
  FldMoveTop();
  while (FldMoveNext(true)) {
    if (FldDeleted()) continue;
    const std::string tag = FldTag();
    if (tag.compare(0, 2, "00") == 0) {
      x += kXmlLevel2;
      x += XmlTags("marc:controlfield tag=" + AddQuotes(tag), XmlConditionText(FldText()));
      continue;
    }
    subfields.clear();
    SfdMoveTop();
    while (SfdMoveNext()) {
      if (SfdDeleted()) continue;
      subfields += kXmlLevel3;
      subfields += XmlTags("marc:subfield code=" + AddQuotes(SfdCode()), XmlConditionText(SfdText()));
    }
    if (subfields.empty()) continue;
    const std::string indicators = FldInd();
    x += kXmlLevel2;
    x += XmlTags("marc:datafield tag=" + AddQuotes(tag) + " ind1=" + AddQuotes(indicators.substr(0, 1)) +
                     " ind2=" + AddQuotes(indicators.size() > 1 ? indicators.substr(1, 1) : std::string()),
                 subfields);
  }
  x += "\r\n\t</marc:record>\r\n</marc:collection>";
}
