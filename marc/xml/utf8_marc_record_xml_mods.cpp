// MODS: the envelope and its sections in their order.
#include "marc/utf8_marc_record_class.h"

void Utf8MarcRecordClass::XmlRecordOutMods(XmlOut& out) {
  XmlDeclaration(out);
  std::string& x = out.Text;
  x += "<modsCollection xmlns:xlink=" + AddQuotes("http://www.w3.org/1999/xlink");
  x += "\r\n     xmlns:xsi=" + AddQuotes("http://www.w3.org/2001/XMLSchema-instance");
  x += "\r\n     xmlns=" + AddQuotes("http://www.loc.gov/mods/v3");
  x += "\r\n     xsi:schemaLocation=" +
       AddQuotes("http://www.loc.gov/mods/v3 http://www.loc.gov/standards/mods/v3/mods-3-2.xsd");
  x += ">\r\n\t<mods>";
  XmlModsTitles(out);
  XmlModsNames(out);
  XmlModsTypeOfResource(out);
  XmlRecordOutGenreSection(out.Text, std::string(kXmlLevel2));
  XmlModsGenres655(out);
  XmlModsOriginInfo(out);
  XmlModsLanguages(out);
  XmlModsPhysicalDescription(out);
  XmlModsAbstractsContentsAudience(out);
  XmlModsNotesAndSubjects(out);
  XmlModsCodedSubjectsAndClassification(out);
  XmlModsRelatedItems(out);
  XmlModsIdentifiersLocationRecordInfo(out);
  x += "\r\n\t</mods>\r\n</modsCollection>";
}
