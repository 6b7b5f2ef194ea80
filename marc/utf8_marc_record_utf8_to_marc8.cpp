// UTF-8 into MARC-8 (and the Voyager and OCLC 8-bit sets): each subfield is translated from its
// end to its start, so combining marks are met before their base and written in front of it,
// and the escape sequence opening a run of another set is written when the run's first
// character is reached. Also the rebuilt 066 field, the script of $6 in 880 fields and the
// merging of escape sequences around neutral runs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "charset/marc8_sets.h"
#include "charset/unicode_property_tables.h"
#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record_class.h"
#include "marc/utf8_marc_record_internal.h"
#include "platform/runtime.h"

using namespace marc_record_internal;

namespace {

// The reference of a character MARC-8 cannot hold: its code point in lower-case hexadecimal,
// at least four digits ("&#x263a;", "&#x212c4;").
std::string referenceOf(char32_t cp) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  for (; cp != 0 || digits.size() < 4; cp >>= 4) digits.insert(digits.begin(), kDigits[cp & 0x0F]);
  return "&#x" + digits + ";";
}

// A text written from its end towards its start in the room behind what out holds; done()
// moves it to the end of out's text.
class BackFilledText {
 public:
  BackFilledText(std::string& out, std::size_t room) : out_(out), start_(out.size()) {
    out_.resize(start_ + room);
    front_ = out_.size();
  }
  std::size_t size() const { return out_.size() - front_; }
  void put(char c) {
    makeRoom(1);
    out_[--front_] = c;
  }
  void put(std::string_view s) {
    makeRoom(s.size());
    front_ -= s.size();
    std::memcpy(out_.data() + front_, s.data(), s.size());
  }
  void done() {
    const std::size_t n = size();
    std::memmove(out_.data() + start_, out_.data() + front_, n);
    out_.resize(start_ + n);
  }

 private:
  void makeRoom(std::size_t n) {
    if (front_ - start_ >= n) return;
    const std::size_t held = size();
    const std::size_t room = 2 * (held + n) + 16;
    out_.resize(start_ + room + held);
    std::memmove(out_.data() + start_ + room, out_.data() + front_, held);
    front_ = start_ + room;
  }
  std::string& out_;
  const std::size_t start_;
  std::size_t front_ = 0;
};

// Outcome of a neutral run between two runs of a script (or at the end of the chunk).
enum class RunOutcome { Keep, Merge, Split };

bool asciiNeutral(std::string_view run) {
  for (char c : run)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x3F) return false;
  return true;
}

bool isScriptDesignation(std::string_view d) { return d == "(2" || d == "(N" || d == "(3"; }

// Whether the script's set reads every octet of an ASCII run as the same character ASCII does
// (the blank, and the signs the set shares with ASCII): only such a run may be written in the
// script's set. Basic Hebrew has its own punctuation at 22, 27 and 2D; basic Arabic at 25, 2A,
// 2C, 3B, 3F and its digits at 30-39.
bool readsAlikeInScriptSet(std::string_view d, std::string_view run) {
  const marc8::SetTable& set = d == "(2" ? marc8::kBasicHebrew : d == "(3" ? marc8::kBasicArabic : marc8::kBasicCyrillic;
  for (char c : run) {
    const auto b = static_cast<unsigned char>(c);
    if (set[b] != b) return false;
  }
  return true;
}

// An octet that the translation into MARC-8 copies as it is, in the default set; the
// delimiter is one of them.
bool isPlainAsciiOctet(unsigned char c) { return c >= 0x1D && c <= 0x7E; }

bool isPlainAsciiText(std::string_view text) { return skipPlainAscii(text, 0) == text.size(); }

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character that begins at i ends: its lead octet and the continuation octets after it.
std::size_t characterEnd(std::string_view text, std::size_t i) {
  for (++i; i < text.size() && continuesCharacter(text[i]); ++i) {
  }
  return i;
}

bool isLatinAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool hasAsciiLetter(std::string_view text) {
  for (char c : text)
    if (isLatinAsciiLetter(static_cast<unsigned char>(c))) return true;
  return false;
}

// The code point of one whole UTF-8 character.
char32_t utf8CodePoint(std::string_view c) {
  if (c.empty()) return 0;
  const auto b = static_cast<unsigned char>(c[0]);
  char32_t cp = c.size() == 1 ? b : c.size() == 2 ? (b & 0x1Fu) : c.size() == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < c.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(c[k]) & 0x3Fu);
  return cp;
}

// The canonical combining class of one whole UTF-8 character (0 for no mark).
std::uint8_t canonicalClassOf(std::string_view character) {
  return character.size() < 2 ? 0 : unicode_tables::canonicalCombiningClass(utf8CodePoint(character));
}

}  // namespace

// ---- Small public helpers ----------------------------------------------------------------------

std::string Utf8MarcRecordClass::TranslateUtf82MarcShortCodeToLong(const std::string& sShortCharacterSetCode) {
  static constexpr const char* kFinals[] = {"(B", "g", "b", "p", "(2", "(N", "(3", "(S", "$1", ")Q", ")4"};
  if (sShortCharacterSetCode.size() == 1) {
    const char c = sShortCharacterSetCode[0];
    if (c >= '1' && c <= ';') return kFinals[c - '1'];
  }
  return sShortCharacterSetCode;
}

bool Utf8MarcRecordClass::Utf8TextContainsOnlyMarc8Characters(const std::string& sIn) {
  const auto accepted = [this] {
    const std::string category = charObject_.Utf8CharCategoryMarc8();
    return category == "1" || category == "3";
  };
  if (sIn.empty()) {
    charObject_.setUtf8Char("");
    return accepted();
  }
  for (std::size_t p = 0; p < sIn.size();) {
    charObject_.setUtf8Char(std::string_view(sIn).substr(p));
    if (!accepted()) return false;
    p += static_cast<std::size_t>(std::max<std::int16_t>(1, charObject_.Utf8CharOctets(std::string_view(sIn).substr(p, 1))));
  }
  return true;
}

std::string Utf8MarcRecordClass::Hex2CharString(const std::string& sIn) const {
  if (sIn.empty()) return {};
  const std::string digits = sIn.size() % 2 == 1 ? "0" + sIn : sIn;
  std::string out;
  out.reserve(digits.size() / 2);
  for (std::size_t p = 0; p < digits.size(); p += 2)
    out += Utf8CharClass::Hex2Char(std::string_view(digits).substr(p, 2));
  return out;
}

// ---- Set codes and designations ----------------------------------------------------------------

void Utf8MarcRecordClass::ClassifyAsciiRun(std::string_view text, bool& punctuation, bool& digitsAndSigns,
                                           bool& other) {
  punctuation = digitsAndSigns = other = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c <= 0x2F)
      punctuation = true;
    else if (c >= 0x30 && c <= 0x3F)
      digitsAndSigns = true;
    else
      other = true;
  }
}

// The Latin and technique-1 sets are left out. Extended Cyrillic and Arabic are listed by the
// G0 designation their escape writes, and in $6 by their basic script.
std::string Utf8MarcRecordClass::ShortCodesToDesignations(const std::string& codes, const std::string& separator,
                                                          bool forScript) const {
  static constexpr std::string_view kTable =
      "*****-1s s  -2g*g *-3b b  -4p p  -5? (2 -6? (N -7? (3 -8g*(S*-9? $1 -:? (Q -;? (4 ";
  std::string out;
  std::size_t p = 0;
  while (p <= codes.size()) {
    std::size_t blank = codes.find(' ', p);
    if (blank == std::string::npos) blank = codes.size();
    const std::string_view piece = std::string_view(codes).substr(p, blank - p);
    p = blank + 1;
    if (std::string_view("1234sgbp").find(piece) != std::string_view::npos) continue;
    if (std::string_view("56789").find(piece) != std::string_view::npos) {
      const std::size_t at = static_cast<std::size_t>(7 * static_cast<unsigned char>(piece[0]) - 333);
      out += separator;
      out += kTable.substr(at - 1, 2);
    } else if (piece.size() == 2) {
      out += separator;
      out += piece;
    } else if (piece == ":") {
      out += separator + (forScript ? "(N" : "(Q");
    } else if (piece == ";") {
      out += separator + (forScript ? "(3" : "(4");
    }
  }
  return out;
}

// ---- One subfield ------------------------------------------------------------------------------

void Utf8MarcRecordClass::TranslateUtf82MarcSubfield(const std::string& tag, std::string_view chunk, std::string& out,
                                                     bool& bChanged, bool& bError, std::string& recordCodes,
                                                     std::string& fieldCodes) {
  const bool is880 = sameOctets(tag, "880");
  if (xlatPlainAsciiFastPaths_ && xlatForwardSubfields_ && !is880) {
    settleUtf82MarcCharacters();
    if (translateUtf82MarcForward(chunk, out, bChanged)) return;
  }
  const std::size_t outSize = out.size();
  const std::size_t recordCodesSize = recordCodes.size();
  const bool errorBefore = bError;
  if (!translateUtf82MarcSubfieldWalk(is880, chunk, out, bChanged, bError, recordCodes, fieldCodes, true)) return;
  // A base and marks the set lacks that make a letter it holds: written again through that letter.
  out.erase(outSize);
  recordCodes.erase(recordCodesSize);
  bError = errorBefore;
  combiningMarkQueue_.clear();
  std::string& composed = xlatComposed_;
  composed.clear();
  composeHeldLetters(chunk, !chunk.empty() && chunk[0] == kDelimiter ? std::min<std::size_t>(2, chunk.size()) : 0,
                     composed);
  translateUtf82MarcSubfieldWalk(is880, composed, out, bChanged, bError, recordCodes, fieldCodes, false);
}

bool Utf8MarcRecordClass::translateUtf82MarcSubfieldWalk(bool is880, std::string_view chunk,
                                                         std::string& out, bool& bChanged, bool& bError,
                                                         std::string& recordCodes, std::string& fieldCodes,
                                                         bool composing) {
  const bool cached = xlatPlainAsciiFastPaths_;
  if (cached) settleUtf82MarcCharacters();
  const bool hasHead = !chunk.empty() && chunk[0] == kDelimiter;
  // The subfield is written from its end, behind what out holds.
  const std::size_t start = out.size();
  BackFilledText rb(out, chunk.size() + 16);
  char set = 0;  // S: the short code of the text already written, 0 while none
  bool pending = false;
  bool asciiNoted = false;
  // In an 880, the sets that hold the subfield's letters (Latin ones as "1"), in text order of
  // their first letter: the walk goes backwards, so a set met again moves to the front. The text
  // of $6 names a script and holds none of the field's letters.
  const bool notesLetters = is880 && !(hasHead && chunk.size() > 1 && chunk[1] == '6');
  std::array<char, 12> letterSets{};
  std::size_t letterSetCount = 0;
  const auto noteLetterSet = [&letterSets, &letterSetCount](char code) {
    std::size_t at = 0;
    while (at < letterSetCount && letterSets[at] != code) ++at;
    if (at == letterSetCount) {
      if (letterSetCount == letterSets.size()) return;
      ++letterSetCount;
    }
    for (; at > 0; --at) letterSets[at] = letterSets[at - 1];
    letterSets[0] = code;
  };
  std::string setCode;
  std::string marc8;
  // Extended Cyrillic and Arabic are designated to G0 (ESC ( Q, ESC ( 4) and written in its
  // half, so that the default G1 stays ANSEL and ESC ( B returns to ASCII.
  const auto escapeOf = [](char s, char) {
    if (s == ':') return std::string("\x1B(Q");
    if (s == ';') return std::string("\x1B(4");
    return std::string(1, kEscape) + TranslateUtf82MarcShortCodeToLong(std::string(1, s));
  };
  const auto inG0 = [](char s, std::string& m) {
    if ((s == ':' || s == ';') && m.size() == 1 && static_cast<unsigned char>(m[0]) >= 0xA0)
      m[0] = static_cast<char>(static_cast<unsigned char>(m[0]) - 0x80);
  };
  // The marks go in front of their base in text order, each in its own set (the queue holds
  // them newest first in text order).
  const auto marksBeforeBase = [&] {
    for (const QueuedMark& m : combiningMarkQueue_) {
      if (set != 0 && set != m.Set) rb.put(escapeOf(set, m.Set));
      set = m.Set;
      rb.put(m.Mark);
    }
    combiningMarkQueue_.clear();
    pending = false;
  };

  // The parts of a character the set holds as its decomposition, still to be written: they are
  // taken from their end as if the text held them, before the text goes on.
  std::string_view parts;
  // The delimiter and its code octet are never part of a character of the text.
  const std::size_t textStart = hasHead ? 2 : 0;
  for (std::size_t pos = chunk.size(); pos > 0 || !parts.empty();) {
    const bool isPart = !parts.empty();
    std::size_t first = textStart;
    std::string_view character;
    if (isPart) {
      std::size_t at = parts.size() - 1;
      while (at > 0 && (static_cast<unsigned char>(parts[at]) & 0xC0) == 0x80) --at;
      character = parts.substr(at);
      parts = parts.substr(0, at);
    } else {
      first = pos - 1;
      while (first > textStart && (static_cast<unsigned char>(chunk[first]) & 0xC0) == 0x80) --first;
      character = chunk.substr(first, pos - first);
      pos = first;
    }

    if (hasHead && first == 1 && pending) {
      // Marks right after the subfield code have no base in the subfield: they stand as
      // references (in the default set), which read back to the same characters.
      if (set != 0 && set != '1') {
        rb.put(escapeOf(set, '1'));
        set = '1';
      }
      for (const QueuedMark& m : combiningMarkQueue_) {
        const char32_t cp = m.Ucs != 0 ? m.Ucs : marc8::kAnselPlain[static_cast<unsigned char>(m.Mark[0])];
        rb.put(referenceOf(cp));
      }
      combiningMarkQueue_.clear();
      pending = false;
    }

    const auto b = static_cast<unsigned char>(character[0]);
    if ((character.size() == 1 && isPlainAsciiOctet(b)) || first < textStart) {
      // ASCII stays ASCII in the default set.
      if (set == 0) set = '1';
      if (is880 && !asciiNoted && recordCodes.find(" 1 ") == std::string::npos) recordCodes += " 1 ";
      asciiNoted = true;
      if (set != '1') {
        rb.put(escapeOf(set, '1'));
        set = '1';
      }
      rb.put(static_cast<char>(b));
      if (notesLetters && first >= textStart && isLatinAsciiLetter(b)) noteLetterSet('1');
      if (pending) marksBeforeBase();
      if (isPart) continue;
      // The rest of the ASCII run before it goes in as it is: the set stays the default one and
      // no mark is pending.
      std::size_t runStart = pos;
      if (xlatPlainAsciiFastPaths_) {
        // The head's octets join the run once it reaches them.
        runStart = plainAsciiRunStart(chunk, pos, textStart);
        if (runStart <= textStart) runStart = 0;
      }
      if (runStart < pos && set != '1') {  // marks of another set stand before the base
        rb.put(escapeOf(set, '1'));
        set = '1';
      }
      rb.put(chunk.substr(runStart, pos - runStart));
      if (const std::size_t from = std::max(runStart, textStart);
          notesLetters && from < pos && hasAsciiLetter(chunk.substr(from, pos - from)))
        noteLetterSet('1');
      pos = runStart;
      continue;
    }
    bool changed = false;
    bool error = false;
    const char code = utf82MarcCharacter(character, cached, marc8, setCode, changed, error);
    if (changed) bChanged = true;
    if (error) {
      std::string& held = xlatDecomposed_;
      held.clear();
      if (!isPart && Utf8CharClass::AppendUtf82MarcDecomposition(characterSetOut_, character, held)) {
        // A letter the set holds as its decomposition is written as those parts.
        bChanged = true;
        parts = held;
        continue;
      }
      if (composing && !isPart && canonicalClassOf(character) != 0 && markComposesAt(chunk, first, textStart))
        return true;
      // The text changed: the whole-record pass must store the reference.
      bError = true;
      bChanged = true;
      // A reference is ASCII text, read as such only in the default G0. Marks that follow the
      // character go with it as references: a reference is no base in MARC-8.
      if (set != 0 && set != '1') rb.put(escapeOf(set, '1'));
      set = '1';
      for (const QueuedMark& m : combiningMarkQueue_)
        rb.put(referenceOf(m.Ucs != 0 ? m.Ucs : marc8::kAnselPlain[static_cast<unsigned char>(m.Mark[0])]));
      combiningMarkQueue_.clear();
      pending = false;
      rb.put(referenceOf(utf8CodePoint(character)));
      continue;
    }
    if (marc8.empty()) continue;
    if (code == '1' && marc8.size() == 1 && isMarc8Mark(static_cast<unsigned char>(marc8[0]))) {
      // A mark whose class was looked up (class + 3; 1: not listed, not queued) goes into the
      // queue as QueueCombiningCharacter puts it.
      const std::int16_t markClass = cached ? marc8MarkClasses_[static_cast<unsigned char>(marc8[0])] : 0;
      if (markClass > 1)
        combiningMarkQueue_.push_back(
            {marc8, static_cast<std::int16_t>(markClass - 3), static_cast<std::int32_t>(combiningMarkQueue_.size() + 1)});
      else if (markClass == 0)
        QueueCombiningCharacter(marc8, tables_.CombiningClassTableMarc8);
      pending = true;
      continue;
    }
    if (code != '1' && marc8.size() == 1 && marc8::isCombiningUcs(utf8CodePoint(character))) {
      // A Hebrew point, an Arabic haraka or a Greek accent: before its base, in its own set.
      inG0(code, marc8);
      combiningMarkQueue_.push_back(
          {marc8, 0, static_cast<std::int32_t>(combiningMarkQueue_.size() + 1), code, utf8CodePoint(character)});
      pending = true;
      continue;
    }
    if (set == 0) set = code;
    if (is880) {
      const char entry[3] = {' ', code, ' '};
      if (recordCodes.find(std::string_view(entry, 3)) == std::string::npos) recordCodes.append(entry, 3);
      if (notesLetters && Utf8CharClass::Utf8CharIsLetter(character)) noteLetterSet(code);
    }
    if (code != set) {
      rb.put(escapeOf(set, code));
      set = code;
    }
    inG0(code, marc8);
    rb.put(marc8);
    if (pending) marksBeforeBase();
  }
  if (pending) marksBeforeBase();
  if (set != 0 && set != '1') rb.put(escapeOf(set, 0));
  for (std::size_t k = 0; k < letterSetCount; ++k) {
    const char entry[3] = {' ', letterSets[k], ' '};
    if (fieldCodes.find(std::string_view(entry, 3)) == std::string::npos) fieldCodes.append(entry, 3);
  }
  rb.done();

  // Closing reset.
  const std::size_t lastEscape = out.rfind(kEscape);
  if (lastEscape != std::string::npos && lastEscape >= start) {
    const std::string_view text = std::string_view(out).substr(start);
    const bool g0Form = is880 || text.find("\x1B$") != std::string_view::npos ||
                        text.find("\x1B(") != std::string_view::npos;
    const std::string_view final = g0Form ? "(B" : "s";
    if (out.compare(lastEscape + 1, final.size(), final) != 0) {
      out += kEscape;
      out += final;
    }
  }
  return false;
}

// The base is the character before the marks the mark stands among; the sequence ends at the
// first character after it that is no mark.
bool Utf8MarcRecordClass::markComposesAt(std::string_view chunk, std::size_t at, std::size_t textStart) {
  std::size_t begin = at;
  do {
    if (begin <= textStart) return false;
    const std::size_t end = begin;
    for (--begin; begin > textStart && continuesCharacter(chunk[begin]); --begin) {
    }
    if (canonicalClassOf(chunk.substr(begin, end - begin)) == 0) break;
  } while (true);
  std::size_t end = characterEnd(chunk, at);
  while (end < chunk.size() && canonicalClassOf(chunk.substr(end, characterEnd(chunk, end) - end)) != 0)
    end = characterEnd(chunk, end);
  std::string& scratch = xlatDecomposed_;
  scratch.clear();
  return Utf8CharClass::AppendUtf82MarcComposition(characterSetOut_, chunk.substr(begin, end - begin), scratch);
}

void Utf8MarcRecordClass::composeHeldLetters(std::string_view chunk, std::size_t textStart, std::string& out) {
  out.append(chunk.substr(0, textStart));
  for (std::size_t i = textStart; i < chunk.size();) {
    const std::size_t e = characterEnd(chunk, i);
    std::size_t j = e;
    while (j < chunk.size() && canonicalClassOf(chunk.substr(j, characterEnd(chunk, j) - j)) != 0)
      j = characterEnd(chunk, j);
    if (j > e && canonicalClassOf(chunk.substr(i, e - i)) == 0 &&
        Utf8CharClass::AppendUtf82MarcComposition(characterSetOut_, chunk.substr(i, j - i), out)) {
      i = j;
      continue;
    }
    out.append(chunk.substr(i, e - i));
    i = e;
  }
}

// One character under the output set: its MARC-8 octets and the short code of their set; with
// cached, a two-octet character is looked up once.
char Utf8MarcRecordClass::utf82MarcCharacter(std::string_view character, bool cached, std::string& marc8,
                                             std::string& setCode, bool& changed, bool& error) {
  const auto b = static_cast<unsigned char>(character[0]);
  Utf82MarcCharacter* known = nullptr;
  if (cached && character.size() == 2 && b >= 0xC2 && b <= 0xDF)
    known = &utf82MarcCharacters_[static_cast<std::size_t>(((b & 0x1F) << 6) |
                                                           (static_cast<unsigned char>(character[1]) & 0x3F))];
  if (known != nullptr && known->Kind == 1) {
    marc8.assign(1, known->Octet);
    changed = true;
    return known->Code;
  }
  Utf8CharClass::TranslateUtf82MarcOneCharacter(characterSetOut_, setCode, character, marc8, changed, error);
  if (known != nullptr)
    *known = !error && changed && marc8.size() == 1 && setCode.size() == 1 ? Utf82MarcCharacter{1, setCode[0], marc8[0]}
                                                                            : Utf82MarcCharacter{2, 0, 0};
  return setCode.empty() ? '1' : setCode[0];
}

// The looked-up characters are those of the output set.
void Utf8MarcRecordClass::settleUtf82MarcCharacters() {
  if (utf82MarcCharactersSet_ == characterSetOut_) return;
  utf82MarcCharacters_.fill({});
  utf82MarcCharactersSet_ = characterSetOut_;
}

// The common subfield read forwards: plain ASCII, characters the default set holds and single
// marks each after a base in the text, written in front of it. False, out as it was: the walk
// from the end is needed.
bool Utf8MarcRecordClass::translateUtf82MarcForward(std::string_view chunk, std::string& out, bool& bChanged) {
  if (!combiningMarkQueue_.empty()) return false;
  const std::size_t start = out.size();
  const std::size_t n = chunk.size();
  const auto continuation = [chunk](std::size_t at) {
    return (static_cast<unsigned char>(chunk[at]) & 0xC0) == 0x80;
  };
  // Written behind start through w in room made once; the MARC-8 form is seldom longer.
  std::size_t w = start;
  out.resize(start + n + 8);
  const auto put = [&out, &w, n](const char* octets, std::size_t count) {
    if (w + count > out.size()) out.resize(w + count + n);
    std::memcpy(out.data() + w, octets, count);
    w += count;
  };
  std::size_t i = 0;
  if (n > 0 && chunk[0] == kDelimiter) {
    if (n < 2 || !isPlainAsciiOctet(static_cast<unsigned char>(chunk[1]))) {
      out.resize(start);
      return false;
    }
    put(chunk.data(), 2);
    i = 2;
  }
  std::size_t baseAt = std::string::npos;  // where the last base no mark stands before yet begins in out
  bool changed = false;
  std::string& marc8 = xlatForwardChar_;
  std::string& setCode = xlatForwardSet_;
  const auto giveUp = [&out, start] {
    out.resize(start);
    return false;
  };
  while (i < n) {
    const std::size_t end = skipPlainAscii(chunk, i);
    if (end > i) {
      // The walk from the end takes an octet with continuation octets after it as one character.
      if (end < n && continuation(end)) return giveUp();
      put(chunk.data() + i, end - i);
      i = end;
      baseAt = w - 1;
      continue;
    }
    // One character: a lead octet and the continuation octets after it.
    if (continuation(i)) return giveUp();
    std::size_t next = i + 1;
    while (next < n && continuation(next)) ++next;
    const std::string_view character = chunk.substr(i, next - i);
    i = next;
    bool charChanged = false;
    bool error = false;
    const char code = utf82MarcCharacter(character, true, marc8, setCode, charChanged, error);
    if (error) return giveUp();
    if (charChanged) changed = true;
    if (marc8.empty()) continue;
    if (code != '1' || marc8.find(kEscape) != std::string::npos) return giveUp();
    if (marc8.size() == 1 && isMarc8Mark(static_cast<unsigned char>(marc8[0]))) {
      // Listed in the class table: the walk queues it alone and writes it before its base.
      if (baseAt == std::string::npos || marc8MarkClasses_[static_cast<unsigned char>(marc8[0])] <= 1) return giveUp();
      put(marc8.data(), 1);
      std::memmove(out.data() + baseAt + 1, out.data() + baseAt, w - 1 - baseAt);
      out[baseAt] = marc8[0];
      baseAt = std::string::npos;
    } else {
      baseAt = w;
      put(marc8.data(), marc8.size());
    }
  }
  out.resize(w);
  if (changed) bChanged = true;
  return true;
}

// ---- Escape merging in 880 fields --------------------------------------------------------------

std::string Utf8MarcRecordClass::MergeEscapesAroundPunctuation(std::string_view chunk) const {
  if (chunk.find("\x1B(3") == std::string_view::npos && chunk.find("\x1B(N") == std::string_view::npos &&
      chunk.find("\x1B(2") == std::string_view::npos)
    return std::string(chunk);
  const std::size_t n = chunk.size();
  // A run is merged, or split around its digits, only where the script's set reads the octets
  // that move into its runs as the same characters; otherwise it stays in ASCII.
  const auto decide = [](const std::string& prev, const std::string& run, bool last) {
    if (prev == "(2" || prev == "(N") {
      if (run.empty() && last) return RunOutcome::Keep;
      return readsAlikeInScriptSet(prev, run) ? RunOutcome::Merge : RunOutcome::Keep;
    }
    if (run == "," || run == ";" || run == "?" || run == "%") return RunOutcome::Keep;
    bool punctuation = false;
    bool digits = false;
    bool other = false;
    ClassifyAsciiRun(run, punctuation, digits, other);
    if (!punctuation) return RunOutcome::Keep;
    const std::size_t f = run.find_first_of("0123456789");
    if (!digits || f == std::string::npos) return readsAlikeInScriptSet(prev, run) ? RunOutcome::Merge : RunOutcome::Keep;
    return RunOutcome::Split;
  };

  std::string out;
  out.reserve(n + 8);
  std::size_t i = chunk.find(kEscape);
  out.append(chunk.substr(0, i));
  std::string prev;
  std::string carry;  // text put after the next escape sequence
  while (i != std::string_view::npos && i < n) {
    const std::string d(chunk.substr(std::min(i + 1, n), 2));
    const std::size_t runStart = std::min(i + 3, n);
    const std::size_t j = chunk.find(kEscape, runStart);
    std::string run = carry + std::string(chunk.substr(runStart, (j == std::string_view::npos ? n : j) - runStart));
    carry.clear();
    const auto writeRun = [&](const std::string& text) {
      out += kEscape;
      out += d;
      out += text;
    };
    const bool candidate = d == "(B" && asciiNeutral(run) && isScriptDesignation(prev);
    if (j == std::string_view::npos) {
      const RunOutcome o = candidate ? decide(prev, run, true) : RunOutcome::Keep;
      if (o == RunOutcome::Merge) {
        out += run;
        out += "\x1B(B";
      } else if (o == RunOutcome::Split) {
        // The characters before the first digit go into the Arabic run when they read alike there.
        std::size_t f = run.find_first_of("0123456789");
        if (!readsAlikeInScriptSet(prev, std::string_view(run).substr(0, f))) f = 0;
        out.append(run, 0, f);
        writeRun(run.substr(f));
      } else {
        writeRun(run);
      }
      break;
    }
    const std::string_view next = chunk.substr(std::min(j + 1, n), 2);
    const RunOutcome o = candidate && next == prev ? decide(prev, run, false) : RunOutcome::Keep;
    if (o == RunOutcome::Merge) {
      // The run stays in the script's set: both escape sequences go.
      out += run;
      const std::size_t after = std::min(j + 3, n);
      const std::size_t k = chunk.find(kEscape, after);
      out.append(chunk.substr(after, (k == std::string_view::npos ? n : k) - after));
      i = k;
      continue;
    }
    if (o == RunOutcome::Split) {
      // The characters before the first digit go into the Arabic run before, those after the
      // last digit into the next one, each part only when it reads alike there.
      const std::string_view whole = run;
      std::size_t f = run.find_first_of("0123456789");
      std::size_t e = run.find_last_of("0123456789") + 1;
      if (!readsAlikeInScriptSet(prev, whole.substr(0, f))) f = 0;
      if (!readsAlikeInScriptSet(prev, whole.substr(e))) e = run.size();
      out.append(run, 0, f);
      carry = run.substr(e);
      writeRun(run.substr(f, e - f));
      prev = "(B";
    } else {
      writeRun(run);
      prev = d;
    }
    i = j;
  }
  return out;
}

// ---- One field ---------------------------------------------------------------------------------

void Utf8MarcRecordClass::TranslateUtf82MarcOneField(std::string& sMarc8CharacterSetCodes, const std::string& sTag,
                                                     std::string& sText, bool& bChanged, bool& bError) {
  combiningMarkQueue_.clear();
  const std::string_view text = sText;
  const std::size_t n = text.size();
  std::string result;
  result.reserve(n + n / 8 + 8);
  std::string fieldCodes;
  std::string& chunkOut = xlatScratch_;
  const bool is880 = sameOctets(sTag, "880");
  std::string& recordCodes = sMarc8CharacterSetCodes;
  const auto headLength = [&](std::size_t at) -> std::size_t {
    if (at >= n || text[at] != kDelimiter) return 0;
    if (at + 1 >= n) return 1;
    const auto b = static_cast<unsigned char>(text[at + 1]);
    const std::size_t code = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    return 1 + std::min(code, n - at - 1);
  };
  std::size_t pos = 0;
  while (pos < n) {
    // An empty subfield stays: a conversion drops no subfield.
    const std::size_t head = headLength(pos);
    std::size_t next = text.find(kDelimiter, pos + head);
    if (next == std::string_view::npos) next = n;
    const std::string_view chunk = text.substr(pos, next - pos);
    if (xlatPlainAsciiFastPaths_ && isPlainAsciiText(chunk)) {
      // A subfield of plain ASCII stays as it is; in an 880 it notes the default set, and
      // outside $6 its Latin letters.
      if (is880 && recordCodes.find(" 1 ") == std::string::npos) recordCodes += " 1 ";
      if (is880 && !(head > 1 && text[pos + 1] == '6') && hasAsciiLetter(chunk.substr(head)) &&
          fieldCodes.find(" 1 ") == std::string::npos)
        fieldCodes += " 1 ";
      result += chunk;
      pos = next;
      continue;
    }
    chunkOut.clear();
    TranslateUtf82MarcSubfield(sTag, chunk, chunkOut, bChanged, bError, sMarc8CharacterSetCodes, fieldCodes);
    if (is880)
      result += MergeEscapesAroundPunctuation(chunkOut);
    else
      result += chunkOut;
    pos = next;
  }

  // Script identification in $6: the script of the field's letters. The record's own code stays
  // where the field holds letters of its script; otherwise the first set holding a letter names
  // it. Sets used only for signs, digits or blanks name none (nor does Latin, the default).
  const std::string designations =
      fieldCodes.empty() ? std::string() : ShortCodesToDesignations(fieldCodes, "/", true);
  const std::size_t six = designations.empty() ? std::string::npos : result.find(std::string(kLinkageMarker));
  if (!designations.empty() && six != std::string::npos) {
    const std::size_t begin = six + 2;
    std::size_t end = result.find(kDelimiter, begin);
    if (end == std::string::npos) end = result.size();
    std::string linkage = result.substr(begin, end - begin);
    const std::size_t slash = linkage.find('/');
    std::string script = designations.substr(1, 2);
    if (slash != std::string::npos) {
      const std::string_view own = std::string_view(linkage).substr(slash + 1, linkage.find('/', slash + 1) - slash - 1);
      bool held = own == "(B" && fieldCodes.find(" 1 ") != std::string::npos;
      for (std::size_t d = 1; !held && own.size() == 2 && d + 2 <= designations.size(); d += 3)
        held = designations.compare(d, 2, own) == 0;
      if (held) script = own;
      linkage.erase(slash);
    }
    linkage += "/" + script;
    if (script == "(3" || script == "(2") linkage += "/r";
    result.replace(begin, end - begin, linkage);
  }
  sText = std::move(result);
}

// ---- Whole record ------------------------------------------------------------------------------

// Whether every octet of fieldText of a data field lies in [low, high], read where it is stored;
// false for a control-like tag and where the subfield links do not give the whole text.
bool Utf8MarcRecordClass::fieldTextOctetsWithin(const FldEntry& f, unsigned char low, unsigned char high) const {
  if (f.IsControl) return false;
  const bool plain = low == 0x1D && high == 0x7E;
  const auto within = [low, high, plain](const std::string& text) {
    if (plain) return skipPlainAscii(text, 0) == text.size();
    for (char c : text)
      if (static_cast<unsigned char>(c) < low || static_cast<unsigned char>(c) > high) return false;
    return true;
  };
  for (std::int16_t i = f.FirstSfd; i >= 0;) {
    if (i > f.SfdHigh) return false;
    const SfdEntry& s = f.Subfields[static_cast<std::size_t>(i)];
    if (!s.Deleted && !(within(s.Code) && within(s.Text))) return false;
    i = s.NextSfd;
  }
  return true;
}

bool Utf8MarcRecordClass::keyedOtherwiseInThisSet(std::int16_t field, bool mayHoldEscape) {
  const FldEntry& f = fields_[static_cast<std::size_t>(field)];
  // Only a text holding an escape or an ampersand can key otherwise: each text is looked at with
  // one memchr for each of the two (most texts hold neither).
  bool marked = false;
  for (std::int16_t j = 0; j <= f.SfdHigh && !marked; ++j) {
    const SfdEntry& sfd = f.Subfields[static_cast<std::size_t>(j)];
    const std::string& t = sfd.Text;
    marked = std::memchr(t.data(), '&', t.size()) != nullptr ||
             ((mayHoldEscape || sfd.Deleted) && std::memchr(t.data(), kEscape, t.size()) != nullptr);
  }
  if (!marked) return false;
  std::string k;
  std::string s;
  splitKey(FldOrderKey(f.Tag, f.Indicators, fieldText(f)), k, s);
  return !sameOctets(k, f.OrderKey) || !sameOctets(s, f.OrderKey6);
}

// Two phases, as the other whole-record walks: all new texts first, then the writes.
void Utf8MarcRecordClass::TranslateRecordUtf82Marc() {
  const std::int16_t cursor = fldPointer_;
  std::string recordCodes;
  std::vector<SubfieldTextsChange> changes;
  std::vector<std::int16_t> keyedOtherwise;
  const bool forward = xlatPlainAsciiFastPaths_ && xlatForwardSubfields_;
  if (forward) settleUtf82MarcCharacters();
  for (std::int16_t i : LiveFieldsInOrder()) {
    const FldEntry& f = fields_[static_cast<std::size_t>(i)];
    if (compareBytes(f.Tag, "000") >= 0 && compareBytes(f.Tag, "009") <= 0) continue;
    // A field of plain ASCII translates to itself and notes no set (an 880 notes the default).
    if (xlatPlainAsciiFastPaths_ && !sameOctets(f.Tag, "880") && fieldTextOctetsWithin(f, 0x1D, 0x7E)) {
      combiningMarkQueue_.clear();
      if (keyedOtherwiseInThisSet(i, false)) keyedOtherwise.push_back(i);
      continue;
    }
    if (subfieldsReplaceableInPlace(f)) {
      // The field's translation is its subfields' one after the other (no 880: no set codes).
      const std::size_t first = slotTextsUsed_;
      bool changed = false;
      bool error = false;
      bool stands = true;
      combiningMarkQueue_.clear();
      for (std::int16_t j = 0; j <= f.SfdHigh; ++j) {
        const SfdEntry& sfd = f.Subfields[static_cast<std::size_t>(j)];
        std::string& text = nextSlotText();
        if (xlatPlainAsciiFastPaths_ && isPlainAsciiText(sfd.Text)) {
          text.append(sfd.Text);
        } else if (forward && translateUtf82MarcForward(sfd.Text, text, changed)) {
          // The text as the subfield with its head gives it: the head comes out first.
        } else {
          std::string& chunk = slotChunk_;
          chunk.assign(1, kDelimiter);
          chunk += sfd.Code;
          chunk += sfd.Text;
          std::string& out = xlatScratch_;
          out.clear();
          TranslateUtf82MarcSubfield(f.Tag, chunk, out, changed, error, recordCodes, slotFieldCodes_);
          // The head comes out first, as it went in.
          if (out.size() < 2 || out[0] != kDelimiter || out[1] != sfd.Code[0]) stands = false;
          if (stands) text.append(out, 2);
        }
        stands = stands && slotTextStandsAsSplit(text);
      }
      if (!changed) {
        slotTextsUsed_ = first;
        if (keyedOtherwiseInThisSet(i)) keyedOtherwise.push_back(i);
        continue;
      }
      if (stands && slotFieldCodes_.empty()) {
        changes.push_back({i, static_cast<std::int32_t>(first), {}});
        continue;
      }
      slotTextsUsed_ = first;
      slotFieldCodes_.clear();
    }
    std::string text = fieldText(f);
    bool changed = false;
    bool error = false;
    TranslateUtf82MarcOneField(recordCodes, f.Tag, text, changed, error);
    if (changed)
      changes.push_back({i, -1, std::move(text)});
    else if (keyedOtherwiseInThisSet(i))
      keyedOtherwise.push_back(i);
  }
  applySubfieldTextsChanges(changes, true);
  // A text left as it is but keyed otherwise now: stored again as it stands, which keys and places
  // it as a load in this set does.
  for (const std::int16_t i : keyedOtherwise) {
    setFldPointer(i);
    if (!hasField()) continue;
    const bool replacing = replacingConvertedTexts_;
    replacingConvertedTexts_ = true;
    ReplaceCurrentField(std::string(), std::string(), std::string());
    replacingConvertedTexts_ = replacing;
  }
  DeleteFieldsTagged("066");
  const std::string codes = RemoveRepeatedCharacters(platform::Trim(recordCodes), " ");
  const std::string designations = ShortCodesToDesignations(codes, std::string(1, kDelimiter) + "c");
  if (!designations.empty()) FldAddGeneric("066", "  ", designations);
  if (leader_.size() > 9) leader_[9] = ' ';
  setFldPointer(cursor);
}
