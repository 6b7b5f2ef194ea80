#pragma once
// Record text for people: text held in a record character set, as UTF-8 for the run's report,
// its problems file and messages.

#include <memory>
#include <string>
#include <string_view>

class Utf8MarcRecordClass;

class ReadableText {
 public:
  ReadableText();
  ~ReadableText();
  ReadableText(const ReadableText&) = delete;
  ReadableText& operator=(const ReadableText&) = delete;

  // The text, held in the character set ("M", "V", "O", "L" or "U"; any other code counts as
  // "U"), as well-formed UTF-8: text of an 8-bit set is converted (a character without a UTF-8
  // form as "[MARC+xx]"), and an octet that begins no well-formed UTF-8 character becomes
  // U+FFFD. Text of ASCII octets without an escape comes back unchanged.
  std::string Utf8(std::string_view text, std::string_view set);

 private:
  std::unique_ptr<Utf8MarcRecordClass> converter_;  // made on first use
};

// The text with every octet that begins no well-formed UTF-8 character (overlong forms,
// surrogates and values above U+10FFFF included) replaced by U+FFFD.
std::string WellFormedUtf8(std::string_view text);
// The octets of the well-formed UTF-8 character the text begins with; 0 when it begins none.
std::size_t WellFormedUtf8Length(std::string_view text);
// Whether every octet of the text belongs to a well-formed UTF-8 character.
bool IsWellFormedUtf8(std::string_view text);

// A line of a debugging log as UTF-8: its record text, held in the set (as ReadableText::Utf8
// takes it), translated, and each subfield delimiter shown as "|". The record is not touched.
std::string DebugLogLine(std::string_view line, std::string_view set);
