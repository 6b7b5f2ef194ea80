#!/usr/bin/env python3
"""Generates charset/utf8_substitution_table.cpp: the replacements MARC-8 can hold for the
characters U+0000-U+01FF and U+2000-U+20FF (an empty entry means no replacement).

Precomposed Latin letters whose canonical decomposition (Python's unicodedata), taken one level
at a time, reaches characters of ASCII and the extended Latin set take that decomposition (the
listed 166 letters and every other such letter); the other entries are fixed here.

Usage: gen_substitution_table.py <charset/utf8_substitution_table.cpp>
"""
import sys
import unicodedata

DIAMOND = "\u25C6"
MARKS = {0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030A, 0x030B, 0x030C,
         0x0327, 0x0328, 0x0333}
# The characters of the extended Latin set (ANSEL) at or above U+00A0, marks included.
EXTENDED_LATIN = {0x00A1, 0x00A3, 0x00A9, 0x00AE, 0x00B0, 0x00B1, 0x00B7, 0x00BF, 0x00C6, 0x00D8, 0x00DE,
                  0x00DF, 0x00E6, 0x00F0, 0x00F8, 0x00FE, 0x0110, 0x0111, 0x0131, 0x0141, 0x0142, 0x0152,
                  0x0153, 0x01A0, 0x01A1, 0x01AF, 0x01B0, 0x02B9, 0x02BA, 0x02BB, 0x02BC, 0x0300, 0x0301,
                  0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x0309, 0x030A, 0x030B, 0x030C, 0x0310,
                  0x0313, 0x0315, 0x031C, 0x0323, 0x0324, 0x0325, 0x0326, 0x0327, 0x0328, 0x032E, 0x0332,
                  0x0333, 0xFE20, 0xFE21, 0xFE22, 0xFE23}


def ranges(*spans):
    out = []
    for span in spans:
        first, last = span if isinstance(span, tuple) else (span, span)
        out.extend(range(first, last + 1))
    return out


DECOMPOSED = ranges((0xC0, 0xC5), (0xC7, 0xCF), (0xD1, 0xD6), (0xD9, 0xDD), (0xE0, 0xE5), (0xE7, 0xEF),
                    (0xF1, 0xF6), (0xF9, 0xFD), (0xFF, 0x10F), (0x112, 0x125), (0x128, 0x130),
                    (0x134, 0x137), (0x139, 0x13E), (0x143, 0x148), (0x14C, 0x151), (0x154, 0x165),
                    (0x168, 0x17E), 0x1CE, 0x1D0, 0x1D2, 0x1D4, 0x1DA)



def held_parts(cp):
    """The canonical decomposition taken one level at a time down to ASCII and extended Latin
    characters, None when some part is neither."""
    if 0x20 <= cp < 0x7F or cp in EXTENDED_LATIN:
        return chr(cp)
    mapping = unicodedata.decomposition(chr(cp))
    if not mapping or mapping.startswith("<"):
        return None
    parts = [held_parts(int(part, 16)) for part in mapping.split()]
    return None if None in parts else "".join(parts)


# Letters the extended Latin set holds by decomposition beyond the list above (Latin Extended-B,
# U+01DC among them, its marks in canonical order: diaeresis, then grave).
HELD_BY_DECOMPOSITION = [cp for cp in range(0xC0, 0x200)
                         if cp not in DECOMPOSED and cp not in EXTENDED_LATIN
                         and unicodedata.decomposition(chr(cp)) and held_parts(cp) is not None]

KEEP = ranges(0x98, 0x9C, (0xA1, 0xA5), 0xA7, (0xA9, 0xAC), 0xAE, (0xB0, 0xB3), (0xB5, 0xB7), (0xB9, 0xBF),
              0xC6, 0xD0, 0xD7, 0xD8, 0xDE, 0xE6, 0xF0, 0xF7, 0xF8, 0xFE,
              0x110, 0x111, 0x131, 0x141, 0x142, 0x152, 0x153, 0x1A0, 0x1A1, 0x1AF, 0x1B0)

FIXED = {
    0x96: "-", 0x97: "--", 0x99: "[TM]", 0xDF: "ss",
    0x126: "H\u0333", 0x127: "h\u0333", 0x14A: "N\u0333", 0x14B: "n\u0333", 0x166: "T\u0333", 0x167: "t\u0333",
    0x132: "IJ", 0x133: "ij", 0x138: "k", 0x13F: "L\u00B7", 0x140: "l\u00B7", 0x149: "'n", 0x17F: "s",
    0x1C2: "\x1F",
}

PUNCTUATION = {0x2010: "-", 0x2011: "-", 0x2012: "-", 0x2013: "-", 0x2014: "--", 0x2015: "--",
               0x2018: "'", 0x2019: "'", 0x201A: "'", 0x201B: "'",
               0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2026: "..."}


def latin_entry(cp):
    if cp in FIXED:
        return FIXED[cp]
    if cp in DECOMPOSED:
        nfd = unicodedata.normalize("NFD", chr(cp))
        assert len(nfd) in (2, 3) and nfd[0] < "\x80", f"U+{cp:04X}"
        assert all(ord(m) in MARKS for m in nfd[1:]), f"U+{cp:04X} uses another mark"
        assert held_parts(cp) == nfd, f"U+{cp:04X}"
        return nfd
    if cp in HELD_BY_DECOMPOSITION:
        parts = held_parts(cp)
        assert unicodedata.normalize("NFC", parts) == chr(cp), f"U+{cp:04X}"
        return parts
    if cp in KEEP:
        return ""
    if cp < 0x100 or cp >= 0x180:
        return DIAMOND
    raise AssertionError(f"U+{cp:04X} has no rule")


def literal(text):
    if not text:
        return "{}"
    data = text.encode("utf-8")
    return '"' + "".join(f"\\x{b:02X}" for b in data) + f'"sv'


def table(name, first, entries):
    lines = [f"const std::string_view {name}[{len(entries)}] = {{"]
    for i, text in enumerate(entries):
        lines.append(f"    {literal(text)},  // U+{first + i:04X}")
    lines.append("};")
    return "\n".join(lines)


def main(target):
    assert len(DECOMPOSED) == 166
    assert len(HELD_BY_DECOMPOSITION) == 36, len(HELD_BY_DECOMPOSITION)
    assert not (set(DECOMPOSED) & set(KEEP)) and not (set(DECOMPOSED) & set(FIXED))
    latin = [latin_entry(cp) for cp in range(0x200)]
    punctuation = [PUNCTUATION.get(0x2000 + i, "") for i in range(0x100)]
    with open(target, "w", encoding="ascii", newline="\n") as out:
        out.write("// Generated by scripts/gen_substitution_table.py; do not edit.\n")
        out.write('#include "charset/utf8_substitution_table.h"\n\n')
        out.write("namespace substitution {\n\nusing namespace std::string_view_literals;\n\n")
        out.write(table("kLatin", 0, latin) + "\n\n")
        out.write(table("kPunctuation", 0x2000, punctuation) + "\n\n")
        out.write("}  // namespace substitution\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
