// Linking-entry fields (760-789): what each $w, $x, $y and $z links to in the library database
// (built-in error 54).
#include <string_view>
#include <utility>
#include <vector>

#include "db/tolbiner_class7.h"
#include "db/tolbiner_dll_class6.h"
#include "platform/error.h"
#include "platform/runtime.h"
#include "validate/rulex_class_utf8.h"
#include "validate/validation/field_walk.h"
#include "validate/validation/validation_helpers.h"

namespace {

// A link test runs only when the record format is exactly one of these characters.
constexpr std::string_view kBibliographicFormats = "BDFMPSU";

// One search of a plan: tag, index subfield, prefix switch, number.
struct LinkSearch {
  std::string tag, code;
  // Handed to SearchStandardNumberRows as its truncation switch.
  bool truncated = false;
  std::string number;
};

}  // namespace

// Returns without testing when there is neither a DSN nor an environment handle, when the reader
// cannot be primed, or when the format is not bibliographic. Otherwise it gathers every $w, $x, $y
// and $z of tags 760-789, in field and subfield order, and tests each one.
void RulexClassUtf8::TestLinkingFieldLinks() {
  Seam("TestLinkingFieldLinks");
  WriteDebugLine("Entered MyValidateMarcRecordTestLlinkingFieldLinksOne to test links");
  if (DSN_.empty() && m_hEnvironment == SQL_NULL_HANDLE) {
    WriteDebugLine("No environment");
    return;
  }
  // Priming is attempted once per call when needed. The flag is checked again because priming can
  // fail.
  if (!m_bReaderPrimed) PrimeDatabaseReader();
  if (!m_bReaderPrimed) {
    WriteDebugLine("Reader not primed");
    return;
  }
  if (m_sMarcRecordFormat.size() != 1 || kBibliographicFormats.find(m_sMarcRecordFormat[0]) == std::string_view::npos) {
    WriteDebugLine("Wrong record format");
    return;
  }
  // The subfields are taken first: the tests do not move the record's cursor, but a field walk
  // that outlives them should not depend on that.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> fields;
  if (!m_oMarcRecord.FldMoveTop()) return;
  auto wanted = [](const Utf8MarcRecordClass::FldEntry& e) { return !e.Tag.empty() && e.Tag[0] == '7'; };
  validation::walkWantedFields(m_oMarcRecord, wanted, [&] {
    const std::string tag = m_oMarcRecord.FldTag();
    if (tag.empty() || tag[0] != '7') return;
    if (m_bDebugging)
      WriteDebugLine("Portential field of interest: " + tag + ":" + m_oMarcRecord.FldInd() + ":" +
                     m_oMarcRecord.FldTextFormatted(0, false, 0, "", ""));
    // This is a string comparison on three-octet tags: "760" through "789" pass, while "759" and
    // "790" do not.
    if (!(tag > "759" && tag < "790")) return;
    WriteDebugLine("Interesting");
    auto& entry = fields.emplace_back(tag, std::vector<std::pair<std::string, std::string>>{});
    for (bool more = m_oMarcRecord.SfdMoveFirst(); more; more = m_oMarcRecord.SfdMoveNext()) {
      const std::string code = m_oMarcRecord.SfdCode();
      if (code == "w" || code == "x" || code == "y" || code == "z") entry.second.emplace_back(code, m_oMarcRecord.SfdText());
    }
  });
  for (const auto& [tag, subfields] : fields)
    for (const auto& [code, text] : subfields) MyValidateMarcRecordTestLlinkingFieldLinksOne(tag, code, text);
}

// Turns one linking subfield into a plan of searches, runs it, and always reports error 54 saying
// what the subfield links to, or that it links to nothing. $w is routed by its parenthesized
// prefix, $x searches 022 $a, $y searches 030 $a, and $z searches ISBN forms in 020 and 024. Any
// other code returns at once.
void RulexClassUtf8::MyValidateMarcRecordTestLlinkingFieldLinksOne(const std::string& tag, const std::string& code,
                                                                   const std::string& text) {
  WriteDebugLine("Entered MyValidateMarcRecordTestLlinkingFieldLinksOne with >" + tag + ":" + code + ":" + text + "<");
  std::vector<LinkSearch> plan;
  std::string prefix;  // rows of an 035 $a search must show it
  bool direct = false;
  if (code == "w") {
    const std::size_t close = text.find(')');
    if (close == std::string::npos) {
      WriteDebugLine("No NUC code");
      return;
    }
    // The prefix keeps its parentheses and is upper-cased. For example, "(OCoLC) 00123" gives
    // "(OCOLC)" and a rest of "00123".
    prefix = platform::asciiUpper(text.substr(0, close + 1));
    const std::string rest = platform::Trim(text.substr(close + 1));
    if (prefix == "(DLC)") {
      plan.push_back({"010", "a", false, rest});
    } else if (prefix == "(" + NucCode_ + ")") {
      if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        direct = true;
        plan.push_back({"001", "", false, rest});
      } else {
        plan.push_back({"035", "9", true, rest});
      }
    } else if (prefix == "(OCOLC)") {
      std::string n = rest;
      // A leading 'o' drops three octets, then leading zeros go. "ocm00123" becomes "123", and the
      // empty result of "000" becomes "aaaa", so the plan's first number is never empty.
      if (!n.empty() && n[0] == 'o') n.erase(0, 3);
      n.erase(0, n.find_first_not_of('0'));
      if (n.empty()) n = "aaaa";
      // For "123" the plan searches 019 $a "123", 035 $a "123", "ocm123", "00000123" and
      // "ocm00000123". A nine-digit number gets "ocn" and no padded forms.
      const std::string ocm = (n.size() > 8 ? "ocn" : "ocm") + n;
      plan = {{"019", "a", false, n}, {"035", "a", false, n}, {"035", "a", false, ocm}};
      if (n.size() <= 7) {
        const std::string padded = std::string(8 - n.size(), '0') + n;
        plan.push_back({"035", "a", false, padded});
        plan.push_back({"035", "a", false, "ocm" + padded});
      }
    } else {
      plan.push_back({"035", "a", true, rest});
    }
  } else if (code == "x") {
    plan.push_back({"022", "a", false, text});
  } else if (code == "y") {
    plan.push_back({"030", "a", false, text});
  } else if (code == "z") {
    std::string number = validation::isbnDigits(platform::Trim(text));
    // For "9780306406157" the number becomes "030640615": the "978" and the check digit are
    // dropped. The three truncated searches then try it bare and with "978" restored.
    if (number.compare(0, 3, "978") == 0) number = number.substr(3, 9);
    plan = {{"020", "a", true, number}, {"020", "a", true, "978" + number}, {"024", "a", true, "978" + number}};
  } else {
    return;
  }

  std::string found;
  // An empty number is not searched: the reader would repeat its previous number.
  if (!plan.front().number.empty()) {
    // A direct link counts as found when the retrieved bib record is non-empty. Database errors
    // propagate. Any other platform error leaves found empty.
    if (direct) {
      TolbinerClass7& reader = DatabaseReader();
      try {
        reader.RetrieveBibRecord(plan.front().number);
        if (!reader.BibRecord().empty()) found = plan.front().number;
      } catch (const platform::Error& e) {
        if (TolbinerDllClass6::IsDatabaseError(e)) throw;
        found.clear();
      }
    } else {
      for (std::size_t cycle = 0; cycle < plan.size(); ++cycle) {
        const LinkSearch& s = plan[cycle];
        WriteDebugLine("MVMRTLFLO " + s.tag + ":" + s.code + " >" + s.number + "< " + (s.truncated ? "True" : "False") +
                       " cycle  " + std::to_string(cycle));
        // Only 035 $a searches pass the prefix, so only their rows must show it.
        const std::string mustHold = s.tag == "035" && s.code == "a" ? prefix : std::string();
        // found is filled by the search. A false result ends the plan early.
        if (!SearchStandardNumberRows(s.tag, s.code, s.number, s.truncated, mustHold, " ", found)) break;
        WriteDebugLine("MVMRTLFLO all out");
      }
    }
  }

  // Runs of two spaces in found become ", " in the message.
  found = platform::Trim(found);
  WriteDebugLine("MVMRTLFLO exiting with: >" + found + "<");
  std::string message = tag + " linking sfd $" + code + " " + text;
  if (found.empty())
    message += " links to nothing";
  else if (direct)
    message += " links to Voyager bib record";
  else
    message += " links to " + m_oMarcRecord.ReplaceCharacters(found, "  ", ", ", false);
  ReportInternalError(54, tag, 0, 0, message);
}
