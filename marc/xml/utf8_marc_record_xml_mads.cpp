// MADS: the envelope of an authority record's document.
#include "marc/utf8_marc_record_class.h"

void Utf8MarcRecordClass::XmlRecordOutMads(XmlOut& out) {
  XmlDeclaration(out);
  std::string& x = out.Text;
  x += "<madsCollection xmlns:xlink=" + AddQuotes("http://www.w3.org/1999/xlink");
  x += "\r\n     xmlns=" + AddQuotes("http://www.loc.gov/mods/v3");
  x += "\r\n     xmlns:xsi=" + AddQuotes("http://www.w3.org/2001/XMLSchema-instance");
  x += "\r\n     xsi:schemaLocation=" + AddQuotes("http://www.loc.gov/standards/mads/mads-1-0.xsd");
  x += ">\r\n\t<mads>";
  x += "\r\n\t</mads>\r\n</madsCollection>";
}
