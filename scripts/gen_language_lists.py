#!/usr/bin/env python3
"""Writes the language lists of the sample validation configuration from data/tagtables/lang.cfg:
the [LanguagesByCode] section at the end of data/validation/codes.cfg (code = name, read by
special test kind 17) and data/validation/languages.txt (one code a line, the list file of the
sample's kind 47 rule). Both keep CR LF line ends."""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent
codes_cfg = root / "data" / "validation" / "codes.cfg"
lang_cfg = root / "data" / "tagtables" / "lang.cfg"

pairs = []
for line in lang_cfg.read_text(encoding="latin-1").splitlines():
    if "=" in line and not line.startswith(";") and not line.startswith("["):
        code, name = line.split("=", 1)
        pairs.append((code.strip(), name.strip()))

header = "; Language names by code (written by scripts/gen_language_lists.py from the tag tables' lang.cfg)."
text = codes_cfg.read_bytes().decode("utf-8")
at = text.find(header)
if at >= 0:
    text = text[:at]
section = [header, "[LanguagesByCode]"] + [f"{code}={name}" for code, name in pairs]
codes_cfg.write_bytes((text + "\r\n".join(section) + "\r\n").encode("utf-8"))
(root / "data" / "validation" / "languages.txt").write_bytes("".join(f"{code}\r\n" for code, _ in pairs).encode("ascii"))
