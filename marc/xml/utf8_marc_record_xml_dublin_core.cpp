// Dublin Core in RDF (form 2) and OAI Dublin Core (form 4).
#include "marc/utf8_marc_record_class.h"

void Utf8MarcRecordClass::XmlRecordOutDublinCore(XmlOut& out, bool oai) {
  XmlDeclaration(out);
  std::string& x = out.Text;
  if (oai) {
    x += "<oai_dc:dc xmlns:dc=" + AddQuotes("http://purl.org/dc/elements/1.1/");
    x += "\r\n     xmlns:oai_dc=" + AddQuotes("http://www.openarchives.org/OAI/2.0/oai_dc/");
    x += "\r\n     xmlns:xsi=" + AddQuotes("http://www.w3.org/2001/XMLSchema-instance");
    x += "\r\n     xsi:schemaLocation=" +
         AddQuotes("http://www.openarchives.org/OAI/2.0/oai_dc/ http://www.openarchives.org/OAI/2.0/oai_dc.xsd");
    x += ">";
    x += "\r\n</oai_dc:dc>";
    return;
  }
  x += "<!DOCTYPE rdf:RDF PUBLIC " + AddQuotes("-//DUBLIN CORE//DCMES DTD 2001 11 28//EN") + " " +
       AddQuotes("http://dublincore.org/documents/2001/11/28/dcmes-xml/dcmes-xml-dtd.dtd") + ">";
  x += "\r\n<rdf:RDF xmlns:rdf=" + AddQuotes("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  x += "\r\n     xmlns:dc=" + AddQuotes("http://purl.org/dc/elements/1.1/");
  x += "\r\n     xmlns:dcq=" + AddQuotes("http://purl.org/dc/qualifiers/1.0/");
  x += ">";
  x += "\r\n</rdf:RDF>";
}
