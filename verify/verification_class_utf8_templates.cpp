// VerificationClassUtf8: subfield role templates and the small heading text helpers.

#include "platform/runtime.h"
#include "verify/role_templates.h"
#include "verify/verification_class_utf8.h"

std::string VerificationClassUtf8::SubfieldTemplateForTag(const std::string& tag, bool withSubdivisions,
                                                          bool nameTitle, bool authority) {
  return role_templates::TemplateForTag(tag, withSubdivisions, nameTitle, authority);
}

std::string VerificationClassUtf8::JoinHeadingPart(const std::string& heading, const std::string& part,
                                                   const std::string& role) const {
  if (heading.empty()) return part;
  if (role.size() > 1 && role[1] == ' ') return heading + " " + part;
  return heading + recordObject_.MarcDelimiter() + role.substr(0, 1) + part;
}

std::string VerificationClassUtf8::AppendSubfield(const std::string& text, const std::string& code,
                                                  const std::string& value) const {
  return platform::Trim(text + recordObject_.MarcDelimiter() + code + value);
}

std::string VerificationClassUtf8::RemoveSubfield(std::string text, const std::string& delimiterAndCode) {
  if (delimiterAndCode.empty()) return text;
  const std::string delimiter = delimiterAndCode.substr(0, delimiterAndCode.size() - 1);
  for (std::size_t at = text.find(delimiterAndCode); at != std::string::npos; at = text.find(delimiterAndCode)) {
    const std::size_t next = text.find(delimiter, at + delimiterAndCode.size());
    if (at == 0)
      text = next == std::string::npos ? std::string() : text.substr(next);
    else
      text = text.substr(0, at) + (next == std::string::npos ? std::string() : text.substr(next));
  }
  return text;
}

void VerificationClassUtf8::DropFinalFullStop(std::string& text) {
  if (text.empty() || text.back() != '.') return;
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return;
  const std::string word = recordObject_.NormString(text.substr(blank + 1), true);
  if (std::string_view("*CO*INC*PPT*LTD*DR*ETC*CENT*DEPT*BART*").find("*" + word + "*") != std::string_view::npos)
    return;
  text.pop_back();
  if (!text.empty() && text.back() >= 'A' && text.back() <= 'Z') text += '.';
}
