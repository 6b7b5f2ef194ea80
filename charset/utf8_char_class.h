#pragma once
// Utf8CharClass: one current character held as UTF-8 octets, UTF-16 code units, packed value
// and hexadecimal text, with the MARC structural and named characters, the one-character
// MARC-8 <-> UTF-8 translations and the character properties.

#include <cstdint>
#include <string>
#include <string_view>

// Named characters with a MARC-8 and a UTF-8 getter, in interface order.
// N(Name, MARC-8 form, code point): Marc8<Name>() and Utf8<Name>().
// NV(Name, MARC-8 form, Voyager byte, OCLC byte, code point): Marc8<Name>(sCharacterSet) and
// Utf8<Name>(); a variant byte of 0 means the set has no byte of its own.
#define CORVEX_UTF8_NAMED_CHARS(N, NV)                              \
  N(Umlaut, "\xE8", 0x0308)                                         \
  N(Circumflex, "\xE3", 0x0302)                                     \
  N(Hacek, "\xE9", 0x030C)                                          \
  N(OEUpper, "\xA6", 0x0152)                                        \
  N(AEUpper, "\xA5", 0x00C6)                                        \
  N(Grave, "\xE1", 0x0300)                                          \
  N(MiagkiiZnak, "\xA7", 0x02B9)                                    \
  N(Tilde, "\xE4", 0x0303)                                          \
  N(OELower, "\xB6", 0x0153)                                        \
  N(AELower, "\xB5", 0x00E6)                                        \
  NV(ExclamationInverted, "\xC6", 0x96, 0, 0x00A1)                  \
  NV(QuestionInverted, "\xC5", 0x95, 0, 0x00BF)                     \
  N(Macron, "\xE5", 0x0304)                                         \
  N(Breve, "\xE6", 0x0306)                                          \
  N(DotAbove, "\xE7", 0x0307)                                       \
  N(LigatureLeft, "\xEB", 0xFE20)                                   \
  N(LigatureRight, "\xEC", 0xFE21)                                  \
  N(CommaHighOffCenter, "\xED", 0x0315)                             \
  N(AcuteDouble, "\xEE", 0x030B)                                    \
  N(Candrabindu, "\xEF", 0x0310)                                    \
  N(HookRight, "\xF1", 0x0328)                                      \
  N(BritishPound, "\xB9", 0x00A3)                                   \
  N(DSlashUpper, "\xA3", 0x0110)                                    \
  N(ThornUpper, "\xA4", 0x00DE)                                     \
  NV(Copyright, "\xC3", 0x93, 0, 0x00A9)                            \
  N(Registered, "\xAA", 0x00AE)                                     \
  N(OSlashUpper, "\xA2", 0x00D8)                                    \
  N(OSlashLower, "\xB2", 0x00F8)                                    \
  N(Eth, "\xBA", 0x00F0)                                            \
  N(ThornLower, "\xB4", 0x00FE)                                     \
  NV(Degree, "\xC0", 0x90, 0, 0x00B0)                               \
  N(PlusMinus, "\xAB", 0x00B1)                                      \
  N(Acute, "\xE2", 0x0301)                                          \
  N(Angstrom, "\xEA", 0x030A)                                       \
  N(Cedilla, "\xF0", 0x0327)                                        \
  N(LSlashUpper, "\xA1", 0x0141)                                    \
  N(LSlashLower, "\xB1", 0x0142)                                    \
  N(Flat, "\xA9", 0x266D)                                           \
  N(DotMiddle, "\xA8", 0x00B7)                                      \
  N(OHookUpper, "\xAC", 0x01A0)                                     \
  N(OHookLower, "\xBC", 0x01A1)                                     \
  N(UHookLower, "\xBD", 0x01B0)                                     \
  N(UHookUpper, "\xAD", 0x01AF)                                     \
  N(Alif, "\xAE", 0x02BC)                                           \
  N(Ayn, "\xB0", 0x02BB)                                            \
  N(IDotless, "\xB8", 0x0131)                                       \
  NV(LScript, "\xC1", 0xA0, 0xBE, 0x2113)                           \
  NV(Pressing, "\xC2", 0x92, 0, 0x2117)                             \
  NV(Sharp, "\xC4", 0x94, 0, 0x266F)                                \
  N(QuestionPseudo, "\xE0", 0x0309)                                 \
  N(DotBelow, "\xF2", 0x0323)                                       \
  N(DotBelowDouble, "\xF3", 0x0324)                                 \
  N(CircleBelow, "\xF4", 0x0325)                                    \
  N(UnderscoreDouble, "\xF5", 0x0333)                               \
  N(Underscore, "\xF6", 0x0332)                                     \
  N(HookLeft, "\xF7", 0x0326)                                       \
  N(CedillaRight, "\xF8", 0x031C)                                   \
  N(Upadhmaniya, "\xF9", 0x032E)                                    \
  N(TildeDoubleLeft, "\xFA", 0xFE22)                                \
  N(TildeDoubleRight, "\xFB", 0xFE23)                               \
  N(CommaHighCentered, "\xFE", 0x0313)                              \
  N(JoinerZeroWidth, "\x8D", 0x200D)                                \
  N(NonJoinerZeroWidth, "\x8E", 0x200C)                             \
  N(DSlashLower, "\xB3", 0x0111)                                    \
  NV(Alpha, "\x1Bga\x1Bs", 0xAF, 0, 0x03B1)                         \
  NV(Beta, "\x1Bgb\x1Bs", 0xBE, 0, 0x03B2)                          \
  NV(Gamma, "\x1Bgc\x1Bs", 0xBF, 0, 0x03B3)                         \
  NV(Superscript0, "\x1Bp0\x1Bs", 0xC0, 0, 0x2070)                  \
  NV(Superscript1, "\x1Bp1\x1Bs", 0xC1, 0, 0x00B9)                  \
  NV(Superscript2, "\x1Bp2\x1Bs", 0xC2, 0, 0x00B2)                  \
  NV(Superscript3, "\x1Bp3\x1Bs", 0xC3, 0, 0x00B3)                  \
  NV(Superscript4, "\x1Bp4\x1Bs", 0xC4, 0, 0x2074)                  \
  NV(Superscript5, "\x1Bp5\x1Bs", 0xC5, 0, 0x2075)                  \
  NV(Superscript6, "\x1Bp6\x1Bs", 0xC6, 0, 0x2076)                  \
  NV(Superscript7, "\x1Bp7\x1Bs", 0xC7, 0, 0x2077)                  \
  NV(Superscript8, "\x1Bp8\x1Bs", 0xC8, 0, 0x2078)                  \
  NV(Superscript9, "\x1Bp9\x1Bs", 0xC9, 0, 0x2079)                  \
  NV(SuperscriptPlus, "\x1Bp+\x1Bs", 0xCA, 0, 0x207A)               \
  NV(SuperscriptMinus, "\x1Bp-\x1Bs", 0xCB, 0, 0x207B)              \
  NV(SuperscriptParensLeft, "\x1Bp(\x1Bs", 0xCC, 0, 0x207D)         \
  NV(SuperscriptParensRight, "\x1Bp)\x1Bs", 0xCD, 0, 0x207E)        \
  NV(Subscript0, "\x1B" "b0\x1Bs", 0xD0, 0, 0x2080)                    \
  NV(Subscript1, "\x1B" "b1\x1Bs", 0xD1, 0, 0x2081)                    \
  NV(Subscript2, "\x1B" "b2\x1Bs", 0xD2, 0, 0x2082)                    \
  NV(Subscript3, "\x1B" "b3\x1Bs", 0xD3, 0, 0x2083)                    \
  NV(Subscript4, "\x1B" "b4\x1Bs", 0xD4, 0, 0x2084)                    \
  NV(Subscript5, "\x1B" "b5\x1Bs", 0xD5, 0, 0x2085)                    \
  NV(Subscript6, "\x1B" "b6\x1Bs", 0xD6, 0, 0x2086)                    \
  NV(Subscript7, "\x1B" "b7\x1Bs", 0xD7, 0, 0x2087)                    \
  NV(Subscript8, "\x1B" "b8\x1Bs", 0xD8, 0, 0x2088)                    \
  NV(Subscript9, "\x1B" "b9\x1Bs", 0xD9, 0, 0x2089)                    \
  NV(SubscriptPlus, "\x1B" "b+\x1Bs", 0xDA, 0, 0x208A)                 \
  NV(SubscriptMinus, "\x1B" "b-\x1Bs", 0xDB, 0, 0x208B)                \
  NV(SubscriptParensLeft, "\x1B" "b(\x1Bs", 0xDC, 0, 0x208D)           \
  NV(SubscriptParensRight, "\x1B" "b)\x1Bs", 0xDD, 0, 0x208E)          \
  N(TvyerdiZnak, "\xB7", 0x02BA)                                    \
  N(SpacingUnderscore, "\x5F", 0x005F)

// Format characters that have only a UTF-8 getter: U(Name, code point) gives Utf8<Name>().
#define CORVEX_UTF8_FORMAT_CHARS(U)      \
  U(RightToLeftMarker, 0x200F)           \
  U(LeftToRightMarker, 0x200E)           \
  U(LeftToRightEmbedding, 0x202A)        \
  U(PopDirectionalFormatting, 0x202C)    \
  U(ZeroWidthJoiner, 0x200D)             \
  U(ZeroWidthNonJoiner, 0x200C)          \
  U(RightToLeftEmbedding, 0x202B)        \
  U(LeftToRightOverride, 0x202D)         \
  U(RightToLeftOverride, 0x202E)

class Utf8CharClass {
 public:
  Utf8CharClass() = default;

  // ---- Current character: four forms kept in step ----------------------------------------
  const std::string& Utf8Char() const { return utf8Char_; }
  // Makes the first UTF-8 character of v current (its length announced by the lead octet).
  void setUtf8Char(std::string_view v);
  // UTF-16 code units, high byte first; 4 elements for a surrogate pair.
  const std::string& UcsChar() const { return ucsChar_; }
  void setUcsChar(std::string_view v);
  // Packed value: the UTF-8 octets read as one big-endian number.
  std::int64_t Utf8CharAsc() const { return utf8CharAsc_; }
  // Raises 6 above 0x7FFFFFFF or below -0x80000000, 5 for other negatives and from 0x01000000.
  void setUtf8CharAsc(std::int64_t v);
  // UcsChar as upper-case hexadecimal text (4 digits, 8 for a surrogate pair).
  std::string UcsHex() const;
  void setUcsHex(std::string_view t);

  // Octet count of the character that the first element leads; the stored count when empty.
  std::int16_t Utf8CharOctets(std::string_view sChar) const;

  // "V" or "P"; any other value sets "V".
  const std::string& NormalizationScheme() const { return normalizationScheme_; }
  void setNormalizationScheme(std::string_view v);

  // ---- Conversions (leave the current character alone) ------------------------------------
  static std::string Ucs2Utf8(std::string_view sUcsCharacter);
  static std::string Utf82Ucs(std::string_view sUtf8Character);
  static std::int64_t Utf8Asc(std::string_view sUtf8Character);
  static std::string UcsHex2Utf8(std::string_view sInput);
  static std::string UcsNumericToUtf8(std::int32_t lInputValue);
  static std::string Char2Hex(std::string_view sChar);
  static std::string Hex2Char(std::string_view sString);
  // 1-based position of the lead octet of the character holding lPtr; 0 for an empty text.
  static std::int32_t Utf8CharFindFirstOctet(std::string_view s, std::int32_t lPtr);

  // ---- Structural characters ---------------------------------------------------------------
  static std::string MarcDelimiter() { return "\x1F"; }
  static std::string MarcEndOfField() { return "\x1E"; }
  static std::string MarcEndOfRecord() { return "\x1D"; }
  static std::string MarcFill() { return "|"; }
  static std::string MarcEscape() { return "\x1B"; }
  static std::string MarcNonSortBegin() { return "\x88"; }
  static std::string MarcNonSortEnd() { return "\x89"; }
  static std::string Utf8Delimiter() { return "\x1F"; }
  static std::string Utf8EndOfField() { return "\x1E"; }
  static std::string Utf8EndOfRecord() { return "\x1D"; }
  static std::string Utf8Fill() { return "|"; }
  static std::string Utf8Escape() { return "\x1B"; }
  static std::string Utf8NonSortBegin() { return "\xC2\x98"; }
  static std::string Utf8NonSortEnd() { return "\xC2\x9C"; }

  // ---- Named characters --------------------------------------------------------------------
  enum class NamedChar : std::uint8_t {
#define CORVEX_NAMED_ENUM(name, ...) name,
    CORVEX_UTF8_NAMED_CHARS(CORVEX_NAMED_ENUM, CORVEX_NAMED_ENUM)
#undef CORVEX_NAMED_ENUM
    Count
  };
  // MARC-8 form; "V" gives the Voyager byte and "O" the OCLC byte where the character has one.
  static std::string NamedMarc8(NamedChar c, std::string_view sCharacterSet = {});
  static std::string NamedUtf8(NamedChar c);
  // Standard UTF-8 of a code point (1 to 4 octets).
  static std::string Utf8Of(char32_t ucs);
  // Appends the UTF-8 octets of ucs to out.
  static void AppendUtf8Of(std::string& out, char32_t ucs);

#define CORVEX_NAMED_GETTERS(name, marc8, ucs)                                     \
  static std::string Marc8##name() { return NamedMarc8(NamedChar::name); }         \
  static std::string Utf8##name() { return NamedUtf8(NamedChar::name); }
#define CORVEX_NAMED_GETTERS_V(name, marc8, v, o, ucs)                             \
  static std::string Marc8##name(std::string_view sCharacterSet) {                 \
    return NamedMarc8(NamedChar::name, sCharacterSet);                             \
  }                                                                                \
  static std::string Utf8##name() { return NamedUtf8(NamedChar::name); }
  CORVEX_UTF8_NAMED_CHARS(CORVEX_NAMED_GETTERS, CORVEX_NAMED_GETTERS_V)
#undef CORVEX_NAMED_GETTERS
#undef CORVEX_NAMED_GETTERS_V

#define CORVEX_FORMAT_GETTER(name, ucs) \
  static std::string Utf8##name() { return Utf8Of(ucs); }
  CORVEX_UTF8_FORMAT_CHARS(CORVEX_FORMAT_GETTER)
#undef CORVEX_FORMAT_GETTER

  // ---- MARC-8 to UTF-8 ------------------------------------------------------------------------
  // sTableDesignation: a short set code ("1".."9", ":", ";") or an escape final ("(B", ")N", "$1").
  // Only sCharacterSetIn "V" (the Voyager 8-bit set) changes the result.
  static void TranslateMarc2Utf8OneCharacter(std::string_view sCharacterSetIn, std::string_view sTableDesignation,
                                             std::string_view sMarc8Character, std::string& sUtf8Character,
                                             bool& bChanged, bool& bCharacterError);
  // Makes a MARC-8 character current: one byte (Voyager set, "1"), or set code, designation, byte.
  void setMarc8Char(std::string_view v);
  // Whole-text MARC-8 (ASCII, ANSEL and the ESC g/b/p runs) to UTF-8, marks moved behind.
  static std::string Marc82Utf8(std::string_view sIn, std::string_view sInputCharacterSet);

  // ---- UTF-8 to MARC-8 ------------------------------------------------------------------------
  // sTableName receives the short set code; "V" and "O" select the Voyager and OCLC bytes.
  static void TranslateUtf82MarcOneCharacter(std::string_view sCharacterSetOut, std::string& sTableName,
                                             std::string_view sUtf8Character, std::string& sMarc8Character,
                                             bool& bChanged, bool& bCharacterError);
  // Appends the character's canonical decomposition taken one level at a time, down to parts the
  // set holds (marks in canonical order, after their base): U+1EDB gives U+01A1 U+0301. False,
  // out as it was, when some part is neither held nor decomposable.
  static bool AppendUtf82MarcDecomposition(std::string_view sCharacterSetOut, std::string_view sUtf8Character,
                                           std::string& out);
  // Appends a base character and the combining marks after it (sSequence, each mark of a
  // canonical combining class above 0) with every mark the set lacks composed into the base,
  // taken in canonical order as canonical composition takes them, wherever the composed letter
  // is one the set holds; the marks left follow in their order (o, U+0300, U+031B gives U+01A1,
  // U+0300). False, out as it was, when no mark composes so.
  static bool AppendUtf82MarcComposition(std::string_view sCharacterSetOut, std::string_view sSequence,
                                         std::string& out);
  // Replacement MARC-8 can hold; makes the input current unless it has fewer than two octets.
  bool SubstituteUtf8Char(std::string_view sInputChar, std::string& sReturnChar);
  // Short code of the MARC-8 graphic set of the current character, "?" for none.
  std::string Utf8CharCategoryMarc8() const;

  // ---- Character properties: category, case, folds and comparison forms ------------------
  // (Implemented with the property tables, utf8_char_class_properties*.cpp.)
  // General Category code of the current character: a Unicode value ("Lu", "Nd", ...), "ZZ"
  // for a compatibility character, "" without an entry. Computed once per current character.
  std::string Utf8CharCategory() const;
  // Whether one UTF-8 character's General Category, as Utf8CharCategory gives it, is a letter's
  // (Lu, Ll, Lt, Lm, Lo); nothing is made current.
  static bool Utf8CharIsLetter(std::string_view sUtf8Character);
  // Simple lower- / upper-case form of the current character; the character itself without one.
  std::string Utf8CharLCase() const;
  std::string Utf8CharUCase() const;
  // Comparison form of the current character (chosen by its category; may be empty).
  std::string Utf8CharNorm() const;
  // Decimal digit value of the first character of s, 0 for a non-digit; s becomes the current
  // character when it differs from Utf8Char.
  std::int16_t Utf8CharVal(const std::string& s);

 private:
  // ---- Character properties: private state and tables ---------------------------------------
  // Cached General Category of the current character; every setter clears categoryKnown_.
  mutable bool categoryKnown_ = false;
  mutable std::string category_;
  // Category tables, one per interval of packed values, named by its first code point.
  std::string Category0000() const;
  std::string Category0080() const;
  std::string Category0200() const;
  std::string Category0903() const;
  std::string Category1E00() const;
  std::string Utf8CharCategoryUpperRanges() const;  // U+2000 up: the six tables below
  std::string Category2000() const;
  std::string Category2F00() const;
  std::string Category3280() const;
  std::string CategoryA3B3() const;
  std::string CategoryFD00() const;
  std::string CategoryFF01() const;
  // Compatibility fold of one character (one to three octets; four raise error 6), the
  // character itself without one; the range routines give "" for a value without an entry.
  static std::string Utf8CharCompatFold(std::string_view sChar);
  static std::string CompatFold0000(std::int32_t v);
  static std::string CompatFold0800(std::int32_t v);
  static std::string CompatFold2E9F(std::int32_t v);
  static std::string CompatFold32FE(std::int32_t v);
  static std::string CompatFoldFB50(std::int32_t v);
  static std::string CompatFoldFC80(std::int32_t v);
  static std::string CompatFoldFE30(std::int32_t v);
  friend struct Utf8CharPropertiesTestAccess;  // tests: fold and cache

  // ---- Current character state --------------------------------------------------------------
  std::string utf8Char_;
  std::string ucsChar_;
  std::int64_t utf8CharAsc_ = 0;
  std::int16_t octetCount_ = 0;
  bool syncGuard_ = false;  // set while one form is derived from another
  std::string normalizationScheme_ = "V";
};
