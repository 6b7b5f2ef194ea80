#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/error.h"
#include "platform/paths.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

constexpr std::int32_t kPathFileAccessError = 75;

std::string specLine(const MatchSpec& s) {
  return s.Tag + " type " + std::to_string(s.type) + " start " + std::to_string(s.start) + " length " +
         std::to_string(s.length) + " t/f " + std::to_string(s.tf) + " sfc >" + s.sfc + "< code >" + s.code +
         "< digest: " + std::to_string(s.digest) + " compare " + std::to_string(s.compare);
}

}  // namespace

void RulexClassUtf8::DumpRules() const {
  if (m_sCompressedTagTablePath.empty())
    platform::raise(platform::comErrorNumber(17), rulex::kSource, "No CompressedTagTablePath property");
  const std::string path = platform::resolveExisting(platform::joinPath(m_sCompressedTagTablePath, "rulesdump.txt"));
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    platform::raise(kPathFileAccessError, rulex::kSource,
                    "Path/File access error: " + path + " (" + (errno ? std::strerror(errno) : "cannot open") + ")");

  struct Kind {
    const char* heading;
    const char* force;
    const char* test;
    std::size_t set;
    const char* letter;
  };
  static constexpr Kind kKinds[] = {
      {"BIBLIOGRAPHIC", "[BibliographicForce]", "[BibliographicTest]", kBibliographicRules, "B"},
      {"AUTHORITY", "[AuthorityForce]", "[AuthorityTest]", kAuthorityRules, "A"},
      {"HOLDINGS", "[HoldingsForce]", "[HoldingsTest]", kHoldingsRules, "H"},
  };
  bool first = true;
  for (const Kind& k : kKinds) {
    if (!first) out << "\r\n";
    first = false;
    out << k.heading << "\r\n\r\n" << k.force << "\r\n";
    DumpRuleSetSection(out, aaFORCE[k.set], k.set == kBibliographicRules);
    out << "\r\n" << k.test << "\r\n";
    DumpRuleSetSection(out, aaTEST[k.set], k.set == kBibliographicRules);
    DumpFieldOrder(out, k.letter);
  }
  out.flush();
  if (!out) platform::raise(kPathFileAccessError, rulex::kSource, "Path/File access error: " + path);
}

void RulexClassUtf8::DumpRuleSetSection(std::ostream& out, const RuleSet& set, bool bibliographic) const {
  if (!bibliographic) out << set.sTagList << "\r\n";
  if (set.iNotLast > 0) {
    if (bibliographic) out << set.sTagList << "\r\n";
    for (std::int16_t i = 1; i <= set.iNotLast; ++i) {
      const NotTestRef& ref = set.aNot[static_cast<std::size_t>(i)];
      out << ref.Tag << ' ' << ref.Group << ' ' << ref.Test << "\r\n";
    }
    out << "\r\n";
    DumpRuleSet(out, set.a, set.iLast, set.iMax);
  } else if (set.iLast > 0) {
    DumpRuleSet(out, set.a, set.iLast, set.iMax);
  } else {
    out << "No rules defined\r\n";
  }
}

void RulexClassUtf8::DumpRuleSet(std::ostream& out, const std::vector<RuleGroup>& a, std::int16_t iLast,
                                 std::int16_t /*iMax*/) const {
  out << "Last: " << iLast << "\r\n";
  for (std::int16_t i = 1; i <= iLast; ++i) {
    const RuleGroup& g = a[static_cast<std::size_t>(i)];
    out << "\r\n"
        << FormatNumber5(i) << " ******** " << g.Tag << " Formats: " << g.Formats << " Last " << g.Last << "\r\n";
    for (std::int16_t j = 1; j <= g.Last; ++j) {
      const PrimaryTest& t = g.Tests[static_cast<std::size_t>(j)];
      const MatchSpec& p = t.TPrimary;
      out << "    >\r\n"
          << FormatNumber5(j) << "TPrimary  Formats: " << t.Formats << ' ' << p.Tag << " type " << p.type << " start "
          << p.start << " length " << p.length << " t/f " << p.tf << " sfc >" << p.sfc << "< code >" << p.code
          << "< compare " << p.compare << "\r\n";
      for (std::int16_t k = 1; k <= t.Last; ++k) {
        const ValidationRule& r = t.Individuals[static_cast<std::size_t>(k)];
        out << FormatNumber5(k) << "Ind       Formats: " << r.Formats << " RLast " << r.RLast << " ALast " << r.ALast
            << " Rif " << r.Rif << " Aif " << r.Aif << " rule " << r.rule << " op " << r.op << "\r\n";
        out << "               ECode1 " << r.ECode1 << " ECode2 " << r.ECode2 << " >" << r.EText << "< FCode1 "
            << r.FCode1 << " FCode2 " << r.FCode2 << " >" << r.FText << "<\r\n";
        for (std::int16_t l = 1; l <= r.RLast; ++l)
          out << FormatNumber5(l) << "***Ref    " << specLine(r.Refinements[static_cast<std::size_t>(l)]) << "\r\n";
        for (std::int16_t l = 1; l <= r.ALast; ++l)
          out << FormatNumber5(l) << "***A" << r.Marker << "     " << specLine(r.Actions[static_cast<std::size_t>(l)])
              << "\r\n";
      }
    }
  }
}

void RulexClassUtf8::DumpFieldOrder(std::ostream& out, const char* kindLetter) const {
  out << "Field order\r\n";
  const std::string summary = m_oMarcRecord.SummarizeFieldOrderInstructions(kindLetter);
  if (summary.empty())
    out << "No field order instructions\r\n";
  else
    out << summary << "\r\n";
}
