// Conversions between the record's 8-bit text and the OCLC screen font, in which combining
// marks follow their base character and Greek letters, superscripts and subscripts have octets
// of their own.
#include <algorithm>

#include "marc/utf8_marc_record_class.h"
#include "platform/events.h"

namespace {

// Octets from 0xE0 up are combining marks. Those not listed as above marks in isAboveMark are
// filed as below marks.
bool isMark(unsigned char c) { return c >= 0xE0; }
bool isAboveMark(unsigned char c) { return (c >= 0xE0 && c <= 0xEF) || c == 0xFA || c == 0xFB || c == 0xFE; }

// The spelled-out form of an octet: entries of octet, text and a blank.
bool spelledOutForm(const std::string& labels, char octet, std::string& form) {
  // labels is a run of entries, each made of an octet followed by its text and ended by one blank
  // or by the end of the string. The blank search starts after the octet, so the octet itself may
  // be a blank. The result is false when no entry starts with octet, as with empty labels.
  std::size_t at = 0;
  while (at < labels.size()) {
    const std::size_t blank = labels.find(' ', at + 1);
    const std::size_t end = blank == std::string::npos ? labels.size() : blank;
    if (labels[at] == octet) {
      form = labels.substr(at + 1, end - at - 1);
      return true;
    }
    at = end + 1;
  }
  return false;
}

}  // namespace

std::string Utf8MarcRecordClass::Marc2OclcScreenFont(const std::string& sField) {
  std::string text = sField;
  // Character sets U and L leave the text as it is. M and O are first passed through translation
  // tables 1 and 3, and any other set skips that step.
  const char set = characterSetOut_[0];
  if (set == 'U' || set == 'L') return text;
  try {
    bool changed = false;
    if (set == 'M') {
      SetUpTranslation(1);
      TranslateTextThroughTable(text, changed);
    } else if (set == 'O') {
      SetUpTranslation(3);
      TranslateTextThroughTable(text, changed);
    }
  } catch (...) {
    // A failed step is skipped; the conversion goes on with the text it has.
  }
  const std::string& sources = tables_.ScreenFontSources;
  const std::string& octets = tables_.ScreenFontOctets;
  std::string above;
  std::string below;
  bool pending = false;
  auto insertPending = [&](std::size_t at) {
    if (!pending) return;
    text.insert(std::min(at, text.size()), above + below);
    above.clear();
    below.clear();
    pending = false;
  };
  // The walk runs right to left. In the record a run of marks precedes its base, so the walk meets
  // the base first and then the marks, which are cut out and held. When the character before them
  // is reached, they are inserted at i+2, just after the base now at i+1. Above marks go before
  // below marks, each group in the order the walk met them, so a run's last mark comes first.
  for (std::size_t i = text.size(); i-- > 0;) {
    platform::doEvents();
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 && c <= 0xDF) {
      // Flushing before the octet is replaced keeps i+2 pointing just past the base even when a
      // spelled-out form is longer than one character.
      insertPending(i + 2);
      std::string form;
      if (spelledOutForm(tables_.ScreenFontLabels, text[i], form)) {
        text.replace(i, 1, form);
      } else {
        // An octet with no spelled-out form is mapped by position: the octet at index k of the
        // sources becomes the octet at index k of the screen-font octets. An octet in neither list
        // stays as it is.
        const std::size_t k = sources.find(text[i]);
        if (k != std::string::npos) text[i] = octets[k];
      }
    } else if (isMark(c)) {
      (isAboveMark(c) ? above : below) += text[i];
      text.erase(i, 1);
      pending = true;
    } else {
      // 0x1F becomes the first character of the screen-font delimiter.
      if (text[i] == '\x1F') text[i] = tables_.ScreenFontDelimiter[0];
      insertPending(i + 2);
    }
  }
  if (pending) text += above + below;
  return text;
}

std::string Utf8MarcRecordClass::OclcScreenFont2Marc(const std::string& sField) {
  std::string text = sField;
  const std::string& sources = tables_.ScreenFontSources;
  const std::string& octets = tables_.ScreenFontOctets;
  std::string above;
  std::string below;
  bool pending = false;
  // Walking right to left meets a base's trailing marks first. Each mark is cut out and put at the
  // front of its group, so the group keeps its order, and the group is inserted at i, just before
  // the base, once the walk reaches it.
  for (std::size_t i = text.size(); i-- > 0;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x02) {
      // 0x02 expands to the text that Utf8CharClass::Marc8Alif returns.
      text.replace(i, 1, Utf8CharClass::Marc8Alif());
    } else if (c >= 0x80 && c <= 0xDF) {
      // The tables are read the other way round from Marc2OclcScreenFont: the index of the
      // screen-font octet picks the source octet.
      const std::size_t k = octets.find(text[i]);
      if (k != std::string::npos) text[i] = sources[k];
      if (pending) {
        text.insert(i, above + below);
        above.clear();
        below.clear();
        pending = false;
      }
    } else if (isMark(c)) {
      std::string& marks = isAboveMark(c) ? above : below;
      marks.insert(marks.begin(), text[i]);
      text.erase(i, 1);
      pending = true;
    } else if (pending) {
      text.insert(i, below + above);
      above.clear();
      below.clear();
      pending = false;
    }
  }
  bool changed = false;
  // Translation runs last here, table 5 for O and table 4 for M, the reverse of the order in
  // Marc2OclcScreenFont.
  if (characterSetOut_ == "O") {
    SetUpTranslation(5);
    TranslateTextThroughTable(text, changed);
  } else if (characterSetOut_ == "M") {
    SetUpTranslation(4);
    TranslateTextThroughTable(text, changed);
  }
  return text;
}
