// Filing forms of the current field and subfield: subfield forms joined by separators of one or
// two blanks that place name-title and qualified headings among their neighbours.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

std::string withoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

std::string Utf8MarcRecordClass::SfdSortingForm(bool bSubfieldComesFromPersonalNameHeading) {
  if (!hasSubfield()) return {};
  const SfdEntry& s = curSfd();
  if (s.Code == "a") {
    const std::string naco = sfdNormNacoOf(cur(), s);
    if (const std::size_t comma = naco.find(", ");
        comma != std::string::npos && bSubfieldComesFromPersonalNameHeading)
      return withoutBlanks(std::string_view(naco).substr(0, comma)) + naco.substr(comma);
    if (const std::size_t paren = s.Text.find('('); paren != std::string::npos) {
      const std::string text = s.Text;
      return NormString(text.substr(0, paren), true) + " (" + NormString(text.substr(paren + 1), true);
    }
    return naco;
  }
  if (s.Code == "d") return SfdSortingFormD(std::string(s.Text));
  if (s.Code == "y") return SfdSortingFormY(std::string(s.Text));
  return sfdNormNacoOf(cur(), s);
}

std::string Utf8MarcRecordClass::FldSortingForm(bool bIncludeRedundantSubfieldC) {
  if (!hasField()) return {};
  const std::int16_t remembered = sfdPointer_;
  const std::string tag = FldTag();
  const std::string list = ListSubfieldsForNormalization(marcRecordFormat_, tag);
  const bool personal = tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "00") == 0;
  // Whether the field has a live $d, looked up once: the field does not change here.
  bool hasD = false;
  const FldEntry& f = cur();
  for (std::int16_t i = f.FirstSfd; i >= 0 && !hasD; i = f.Subfields[static_cast<std::size_t>(i)].NextSfd)
    hasD = !f.Subfields[static_cast<std::size_t>(i)].Deleted && f.Subfields[static_cast<std::size_t>(i)].Code == "d";

  std::string form;
  std::string heldQ;
  std::string heldC;
  SfdMoveFirst();
  do {
    if (hasSubfield() && curSfd().Deleted) continue;
    const std::string code = SfdCode();
    const bool listed = code.empty() ? !list.empty() : list.find(code) != std::string::npos;
    if (!listed) continue;
    const std::string s = SfdSortingForm(personal);
    if (code == "a") {
      form += " $a" + s;
    } else if (code == "d") {
      form += " $d" + s;
      if (!heldQ.empty()) form += " $q" + heldQ, heldQ.clear();
      if (bIncludeRedundantSubfieldC && !heldC.empty()) form += " $c" + heldC, heldC.clear();
    } else if (code == "q") {
      if (!personal)
        form += " $q" + s;
      else if (hasD)
        heldQ = s;
      else
        form += "  $q" + s;
    } else if (code == "k") {
      form += (form.find("$t") != std::string::npos || form.find("  ") != std::string::npos ? " $k" : "  $k") + s;
    } else if (code == "c") {
      if (personal) {
        heldC = SfdNorm();
        if (!hasD) form += "  $c" + s;
      } else {
        form += "  $c" + s;
      }
    } else if (code == "t") {
      form += "  $t" + s;
    } else {
      form += " $" + code + s;
    }
  } while (SfdMoveNext());
  setSfdPointer(remembered);
  return platform::Trim(form);
}
