#include "verify/role_templates.h"

#include "platform/runtime.h"

#include <iterator>

namespace role_templates {
namespace {

enum class Subdivisions { WhenAsked, Always };

struct Family {
  std::string_view tags;  // blank-separated, compared exactly
  std::string_view ordinary;
  std::string_view nameTitle;
  Subdivisions subdivisions;
};

// The families as the text gives them, byte for byte (the authority 130 name/title template ends
// in "?", the ordinary authority 130 template joins $k by a blank, the bibliographic 130 family
// has the class letter "s" for $q).
constexpr Family kAuthorityFamilies[] = {
    {"100 400 500 700", "a xnb xnc xnd xnf xng xnk.xyl xym xnn xyo xyp xyq xnr xns xnt.xy",
     "a xnb xnc xnd xnf xng xnk.xyl xym xnn xyo xyp xyq xnr xns xnt.xn", Subdivisions::WhenAsked},
    {"110 410 510 710", "a xnb xyc x?d x?f xyg xnk.xyl xym xnn x?o xyp xyr xns xyt.xy",
     "a xnb xyc x?d x?f xyg xnk.xyl xym xnn x?o xyp xyr xns xyt.xn", Subdivisions::WhenAsked},
    {"111 411 511 711", "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xy",
     "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xn", Subdivisions::WhenAsked},
    {"130 430 530 730", "a xnc x?d x?e xyf xyg xnk xyl xyn x?p xyq xys xyt.xy",
     "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xn?", Subdivisions::WhenAsked},
    {"150 450 550 750", "a snb syc syd sy", "a snb syc syd sy", Subdivisions::Always},
    {"151 451 551", "a xn", "a xn", Subdivisions::Always},
    {"751", "a xn", "a xn", Subdivisions::Always},
    {"155 455 555 755", "a xnb xyc xy", "a xnb xyc xy", Subdivisions::Always},
    {"180 181 182 184 480 481 482 485 580 581 582 585 780 781 782 785", "----", "----", Subdivisions::Always},
};

constexpr Family kBibliographicFamilies[] = {
    {"100 400 500 600 700 800", "a xnb xnc xnd xnf xyg xnk.xyl xym xnn xyo xyp xyq xnr xns xyt.xy",
     "a xnb xnc xnd xnf xyg xnk.xyl xym xnn xyo xyp xyq xnr xns xyt.xn", Subdivisions::WhenAsked},
    {"110 410 610 710 810", "a xnb xyc x?d x?f xyg xnk.xyl xym xnn x?o xyp xyr xns xyt.xy",
     "a xnb xyc x?d x?f xyg xnk.xyl xym xnn x?o xyp xyr xns xyt.xn", Subdivisions::WhenAsked},
    {"111 411 611 711 811", "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xy",
     "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xn", Subdivisions::WhenAsked},
    {"130 440 630 730 830", "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq sys xyt.xy",
     "a xnc x?d x?e xyf xyg xnk.xyl xyn x?p xyq xys xyt.xn", Subdivisions::WhenAsked},
    {"150 650", "a snb syc syd sy", "a snb syc syd sy", Subdivisions::WhenAsked},
    {"151 651", "a xn", "a xn", Subdivisions::WhenAsked},
    {"655", "a xnb xyc xy", "a xnb xyc xy", Subdivisions::WhenAsked},
};

bool listHas(std::string_view list, std::string_view tag) {
  for (std::size_t at = 0; at + tag.size() <= list.size(); at += 4)
    if (list.substr(at, tag.size()) == tag && (at + tag.size() == list.size() || list[at + tag.size()] == ' '))
      return true;
  return false;
}

}  // namespace

std::string TemplateForTag(std::string_view tag, bool withSubdivisions, bool nameTitle, bool authority) {
  if (tag.size() != 3) return {};
  const Family* begin = authority ? std::begin(kAuthorityFamilies) : std::begin(kBibliographicFamilies);
  const Family* end = authority ? std::end(kAuthorityFamilies) : std::end(kBibliographicFamilies);
  for (const Family* family = begin; family != end; ++family) {
    if (!listHas(family->tags, tag)) continue;
    std::string roles(nameTitle ? family->nameTitle : family->ordinary);
    if (withSubdivisions || family->subdivisions == Subdivisions::Always) roles += kSubdivisionRoles;
    return roles;
  }
  return {};
}

bool NextSubfield(std::string_view& rest, std::string_view delimiter, char& code, std::string& value) {
  if (delimiter.empty() || !rest.starts_with(delimiter)) return false;
  rest.remove_prefix(delimiter.size());
  code = rest.empty() ? '\0' : rest[0];
  if (!rest.empty()) rest.remove_prefix(1);
  const std::size_t end = rest.find(delimiter);
  value = platform::Trim(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return true;
}

}  // namespace role_templates
