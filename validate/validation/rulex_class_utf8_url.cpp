// URL subfields: the form of the address and, with a fetcher handed in, its retrieval.
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/events.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"
#include "validate/validation/tag_number.h"

namespace {

constexpr std::string_view kAccessMethods =
    "*http*ftp*gopher*mailto*mid*cid*news*nntp*prospero*telnet*rlogin*tn3270*wais*https*";
constexpr std::string_view kBrackets = "()[]{}";

using rulex::contains;

}  // namespace

bool RulexClassUtf8::UrlTagMayBeListed(int tagNumber) {
  // Checked against the list once per field walk, and at every call outside one.
  if (!m_bUrlTagsSettled && (!m_bUrlTagsMade || m_sUrlTagsOf != m_sUrlSubfields)) {
    // A key "ttt/c" is found only where three digits and "/" stand before another octet.
    const std::string& list = m_sUrlSubfields;
    m_aUrlTagListed.fill(false);
    for (std::size_t i = 0; i + 4 < list.size(); ++i)
      if (list[i + 3] == '/')
        if (const int n = validation::tagNumber(std::string_view(list).substr(i, 3)); n >= 0)
          m_aUrlTagListed[static_cast<std::size_t>(n)] = true;
    m_sUrlTagsOf = list;
    m_bUrlTagsMade = true;
  }
  m_bUrlTagsSettled = m_bFieldWalkRunning;
  return m_aUrlTagListed[static_cast<std::size_t>(tagNumber)];
}

void RulexClassUtf8::TestUrlSubfield(const std::string& tag, const std::string& code, std::string_view subfieldText,
                                     bool formatTests) {
  Seam("TestUrlSubfield");
  const bool retrieve = InternetTransferControlActive() && m_oInternetTransferControl != nullptr;
  if (!formatTests && !retrieve) return;
  if (tag.size() == 3 && code.size() == 1) {
    if (const int n = validation::tagNumber(tag); n >= 0 && m_bUrlTagsKept && !UrlTagMayBeListed(n)) return;
    const char key[5] = {tag[0], tag[1], tag[2], '/', code[0]};
    if (!contains(m_sUrlSubfields, std::string_view(key, 5))) return;
  } else if (tag.size() + code.size() < 8) {
    // The key in a small buffer: most subfields end here.
    char key[8];
    tag.copy(key, tag.size());
    key[tag.size()] = '/';
    code.copy(key + tag.size() + 1, code.size());
    if (!contains(m_sUrlSubfields, std::string_view(key, tag.size() + 1 + code.size()))) return;
  } else if (!contains(m_sUrlSubfields, tag + "/" + code)) {
    return;
  }
  // Each subfield of the code is its own URL: a later one is tested on its own text.
  const std::string url(subfieldText);

  if (formatTests) {
    if (TestUrlsForParens_ && !url.empty() &&
        (contains(kBrackets, url.substr(0, 1)) || contains(kBrackets, url.substr(url.size() - 1))))
      ReportInternalError(59, tag, 0, 0, "URL contains parens or brackets: " + url);
    if (contains(url, " ")) {
      ReportInternalError(40, tag, 0, 0, "URL contains space (and extraneous data?): " + url);
    } else if (!contains(url, "://")) {
      ReportInternalError(40, tag, 0, 0, "URL does not contain '://': " + url);
    } else if (const std::string method = url.substr(0, url.find("://"));
               contains(method, "*") || !contains(kAccessMethods, "*" + method + "*")) {
      // One method of the list: a "*" would join neighbours ("http*ftp").
      ReportInternalError(40, tag, 0, 0, "URL does not begin with recognized access method: " + url);
    }
  }
  if (!retrieve) return;

  std::string cut = url;
  if (const std::size_t d = cut.find(rulex::kDelimiter); d != std::string::npos) cut.erase(d);
  if (UrlIsNotToTest(m_sRecordKind, cut)) return;

  const bool showStatus = m_bCommunicationLabelSet && CommunicationLabelActive_ && m_oCommunicationLabel != nullptr;
  std::string remembered;
  if (showStatus) {
    if (auto* label = dynamic_cast<platform::LabelControl*>(m_oCommunicationLabel))
      remembered = label->Caption();
    else if (auto* box = dynamic_cast<platform::TextBoxControl*>(m_oCommunicationLabel))
      remembered = box->Text();
    CommunicationLabelShow("Checking URL: " + m_oMarcRecord.SafeMid(cut, 1, 35));
  }
  platform::doEvents();
  platform::doEvents();
  try {
    const std::string page = m_oInternetTransferControl->OpenURL(cut, 0);
    platform::doEvents();
    if (showStatus) CommunicationLabelShow(remembered);
    platform::doEvents();
    if (page.empty() || contains(page, "<TITLE>Not Found</TITLE>") || contains(page, "Error 404"))
      ReportInternalError(40, tag, 0, 0, "Cannot retrieve URL: " + cut);
  } catch (const std::exception&) {
    // A failed retrieval turns retrieval off until a fetcher is handed in again.
    m_bInternetTransferActive = false;
  }
}
