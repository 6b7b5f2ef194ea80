#!/usr/bin/env python3
"""Writes the sample tag tables of the validation configuration in the newer layout.

data/tagtables/            parent folder: bmarcfix.cfg (bibliographic leader, 007, 008), lang.cfg,
                           country.cfg
data/tagtables/marc21/     child folder (the tag-table folder): master.cfg, amarcfix.cfg, hmarcfix.cfg
                           and the hundred files bmarc0xx.cfg ... hmarc9xx.cfg

The bibliographic fields are MARC::Lint's MARC 21 definitions (Debian package libmarc-lint-perl,
/usr/share/perl5/MARC/Lint.pm after __DATA__: repeatability, indicator values, subfield codes);
the holdings fields it names without definitions take those of the holdings table below. The
authority and holdings fields are a working subset of MARC 21. In every format the local-use tags
(09X, 59X, 69X, 9XX, X9X, and the 0X9 tags that MARC 21 leaves undefined and OCLC and local
systems use, such as 019, 029 and 049 local holdings) that a table does not define get a
permissive definition: repeatable, any indicator (blank, digit, lower-case letter), any subfield
code, repeatable.

The code lists come from MARC/Lint/CodeData.pm: "lang.cfg" (%LanguageCodes), "country.cfg"
(%CountryCodes), the [CountryObsolete] and [LanguageObsolete] sections at the end of
data/validation/bibobs.cfg (%ObsoleteCountryCodes, %ObsoleteLanguageCodes) and the [GACs] and
[GacsObsolete] sections at the end of data/validation/gacs.cfg (%GeogAreaCodes,
%ObsoleteGeogAreaCodes) and the [CodesForCodedSubfields] section at the end of
data/validation/codes.cfg (the MARC source codes of subject terms, %Sources600_651, and of
genre/form terms, %Sources655, with their obsolete lists); the other sections of those three files
are left as they are. Names come
from the ISO 639-2 list of iso-codes (/usr/share/iso-codes/json/iso_639-2.json) and the
hand-written tables scripts/data/marc_country_codes.tsv and
scripts/data/marc_language_codes_discontinued.tsv.

Needs the package installed (apt-get install libmarc-lint-perl; not part of scripts/setup). Run
with /usr/bin/python3 from the repository root; the output is committed, and its header line
names the package version it came from.
"""

import json
import os
import re
import subprocess

LINT = "/usr/share/perl5/MARC/Lint.pm"
CODE_DATA = "/usr/share/perl5/MARC/Lint/CodeData.pm"


def lint_version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libmarc-lint-perl"],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


SOURCE = f"libmarc-lint-perl {lint_version()}"
HEADER = f"; Written by scripts/gen_sample_tag_tables.py from {SOURCE}; do not edit.\n"
PARENT = "data/tagtables"
CHILD = "data/tagtables/marc21"
ISO_639_2 = "/usr/share/iso-codes/json/iso_639-2.json"
COUNTRIES = "scripts/data/marc_country_codes.tsv"
LANGUAGES_DISCONTINUED = "scripts/data/marc_language_codes_discontinued.tsv"
BIB_OBSOLETE = "data/validation/bibobs.cfg"
GACS = "data/validation/gacs.cfg"
CODES = "data/validation/codes.cfg"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write((HEADER + text).replace("\n", "\r\n").encode("latin-1"))


def codes_section(name, codes):
    """A codes section: one code per line, "_" for a blank."""
    lines = [f"[{name}]"]
    for code, label in codes:
        lines.append(f"{code.replace(' ', '_')}={label}")
    return "\n".join(lines) + "\n"


def element_section(name, elements):
    """An element section: label, codes section, start, length, 0."""
    lines = [f"[{name}]"]
    for label, source, start, length in elements:
        lines.append(f"{label},{source},{start},{length},0")
    return "\n".join(lines) + "\n"


def codes(text):
    """'a=Label|b=Label' to pairs; '_' is a blank and '|||=' an item for the fill code '|'."""
    out = []
    for item in text.replace("|||=", "|@=").split("|"):
        code, label = item.split("=", 1)
        out.append(("|" if code == "@" else code.replace("_", " "), label))
    return out


# ---- Fixed fields -------------------------------------------------------------------------------

BIB_LEADER = [
    ("Record status", "LdrStatus", 5, 1, "a=Increase in encoding level|c=Corrected or revised|d=Deleted|n=New|p=Increase in encoding level from prepublication"),
    ("Type of record", "LdrType", 6, 1, "a=Language material|c=Notated music|d=Manuscript notated music|e=Cartographic material|f=Manuscript cartographic material|g=Projected medium|i=Nonmusical sound recording|j=Musical sound recording|k=Two-dimensional nonprojectable graphic|m=Computer file|o=Kit|p=Mixed materials|r=Three-dimensional artifact|t=Manuscript language material"),
    ("Bibliographic level", "LdrBibLevel", 7, 1, "a=Monographic component part|b=Serial component part|c=Collection|d=Subunit|i=Integrating resource|m=Monograph|s=Serial"),
    ("Type of control", "LdrControl", 8, 1, "_=No specified type|a=Archival"),
    ("Encoding level", "LdrEncLevel", 17, 1, "_=Full level|1=Full level, material not examined|2=Less-than-full level|3=Abbreviated level|4=Core level|5=Partial level|7=Minimal level|8=Prepublication level|u=Unknown|z=Not applicable"),
    ("Descriptive cataloging form", "LdrDescForm", 18, 1, "_=Non-ISBD|a=AACR 2|c=ISBD punctuation omitted|i=ISBD punctuation included|n=Non-ISBD punctuation omitted|u=Unknown"),
    ("Multipart resource record level", "LdrMultipart", 19, 1, "_=Not specified or not applicable|a=Set|b=Part with independent title|c=Part with dependent title"),
]

# Every 007 category of MARC 21 Bibliographic (007 field, categories a to z), with its specific
# material designation and, where the format defines one, its color.
CAT_007 = [
    ("a", "Map", "007Map", [("Category of material", "007CatA", 0, 1, "a=Map"),
                            ("Specific material designation", "007MapSmd", 1, 1, "d=Atlas|g=Diagram|j=Map|k=Profile|q=Model|r=Remote-sensing image|s=Section|u=Unspecified|y=View|z=Other|||=No attempt to code"),
                            ("Color", "007MapColor", 3, 1, "a=One color|c=Multicolored|||=No attempt to code")]),
    ("c", "Electronic resource", "007Elec", [("Category of material", "007CatC", 0, 1, "c=Electronic resource"),
                                             ("Specific material designation", "007ElecSmd", 1, 1, "a=Tape cartridge|b=Chip cartridge|c=Computer optical disc cartridge|d=Computer disc, type unspecified|e=Computer disc cartridge|f=Tape cassette|h=Tape reel|j=Magnetic disk|k=Computer card|m=Magneto-optical disc|o=Optical disc|r=Remote|s=Standalone device|u=Unspecified|z=Other|||=No attempt to code"),
                                             ("Color", "007ElecColor", 3, 1, "a=One color|b=Black-and-white|c=Multicolored|g=Gray scale|m=Mixed|n=Not applicable|u=Unknown|z=Other|||=No attempt to code"),
                                             ("Dimensions", "007ElecDim", 4, 1, "a=3 1/2 in.|e=12 in.|g=4 3/4 in. or 12 cm.|i=1 1/8 x 2 3/8 in.|j=3 7/8 x 2 1/2 in.|n=Not applicable|o=5 1/4 in.|u=Unknown|v=8 in.|z=Other|||=No attempt to code"),
                                             ("Sound", "007ElecSound", 5, 1, "_=No sound|a=Sound|u=Unknown|||=No attempt to code")]),
    ("d", "Globe", "007Globe", [("Category of material", "007CatD", 0, 1, "d=Globe"),
                                ("Specific material designation", "007GlobeSmd", 1, 1, "a=Celestial globe|b=Planetary or lunar globe|c=Terrestrial globe|e=Earth moon globe|u=Unspecified|z=Other|||=No attempt to code"),
                                ("Color", "007GlobeColor", 3, 1, "a=One color|c=Multicolored|||=No attempt to code")]),
    ("f", "Tactile material", "007Tactile", [("Category of material", "007CatF", 0, 1, "f=Tactile material"),
                                             ("Specific material designation", "007TactileSmd", 1, 1, "a=Moon|b=Braille|c=Combination|d=Tactile, with no writing system|u=Unspecified|z=Other|||=No attempt to code")]),
    ("g", "Projected graphic", "007Proj", [("Category of material", "007CatG", 0, 1, "g=Projected graphic"),
                                           ("Specific material designation", "007ProjSmd", 1, 1, "c=Filmstrip cartridge|d=Filmslip|f=Filmstrip, type unspecified|o=Filmstrip roll|s=Slide|t=Transparency|u=Unspecified|z=Other|||=No attempt to code"),
                                           ("Color", "007ProjColor", 3, 1, "a=One color|b=Black-and-white|c=Multicolored|h=Hand colored|m=Mixed|n=Not applicable|u=Unknown|z=Other|||=No attempt to code")]),
    ("h", "Microform", "007Micro", [("Category of material", "007CatH", 0, 1, "h=Microform"),
                                    ("Specific material designation", "007MicroSmd", 1, 1, "a=Aperture card|b=Microfilm cartridge|c=Microfilm cassette|d=Microfilm reel|e=Microfiche|f=Microfiche cassette|g=Microopaque|h=Microfilm slip|j=Microfilm roll|u=Unspecified|z=Other|||=No attempt to code"),
                                    ("Positive/negative aspect", "007MicroPolarity", 3, 1, "a=Positive|b=Negative|m=Mixed polarity|u=Unknown|||=No attempt to code")]),
    ("k", "Nonprojected graphic", "007Graphic", [("Category of material", "007CatK", 0, 1, "k=Nonprojected graphic"),
                                                 ("Specific material designation", "007GraphicSmd", 1, 1, "a=Activity card|c=Collage|d=Drawing|e=Painting|f=Photomechanical print|g=Photonegative|h=Photoprint|i=Picture|j=Print|k=Poster|l=Technical drawing|n=Chart|o=Flash card|p=Postcard|q=Icon|r=Radiograph|s=Study print|u=Unspecified|v=Photograph, type unspecified|z=Other|||=No attempt to code"),
                                                 ("Color", "007GraphicColor", 3, 1, "a=One color|b=Black-and-white|c=Multicolored|h=Hand colored|m=Mixed|u=Unknown|z=Other|||=No attempt to code")]),
    ("m", "Motion picture", "007Motion", [("Category of material", "007CatM", 0, 1, "m=Motion picture"),
                                          ("Specific material designation", "007MotionSmd", 1, 1, "c=Film cartridge|f=Film cassette|o=Film roll|r=Film reel|u=Unspecified|z=Other|||=No attempt to code"),
                                          ("Color", "007MotionColor", 3, 1, "b=Black-and-white|c=Multicolored|h=Hand colored|m=Mixed|n=Not applicable|u=Unknown|z=Other|||=No attempt to code")]),
    ("o", "Kit", "007Kit", [("Category of material", "007CatO", 0, 1, "o=Kit"),
                            ("Specific material designation", "007KitSmd", 1, 1, "u=Unspecified|||=No attempt to code")]),
    ("q", "Notated music", "007Music", [("Category of material", "007CatQ", 0, 1, "q=Notated music"),
                                        ("Specific material designation", "007MusicSmd", 1, 1, "u=Unspecified|||=No attempt to code")]),
    ("r", "Remote-sensing image", "007Remote", [("Category of material", "007CatR", 0, 1, "r=Remote-sensing image"),
                                                ("Specific material designation", "007RemoteSmd", 1, 1, "u=Unspecified|||=No attempt to code")]),
    ("s", "Sound recording", "007Sound", [("Category of material", "007CatS", 0, 1, "s=Sound recording"),
                                          ("Specific material designation", "007SoundSmd", 1, 1, "b=Belt|d=Sound disc|e=Cylinder|g=Sound cartridge|i=Sound-track film|q=Roll|r=Remote|s=Sound cassette|t=Sound-tape reel|u=Unspecified|w=Wire recording|z=Other|||=No attempt to code")]),
    ("t", "Text", "007Text", [("Category of material", "007CatT", 0, 1, "t=Text"),
                              ("Specific material designation", "007TextSmd", 1, 1, "a=Regular print|b=Large print|c=Braille|d=Loose-leaf|u=Unspecified|z=Other|||=No attempt to code")]),
    ("v", "Videorecording", "007Video", [("Category of material", "007CatV", 0, 1, "v=Videorecording"),
                                         ("Specific material designation", "007VideoSmd", 1, 1, "c=Videocartridge|d=Videodisc|f=Videocassette|r=Videoreel|u=Unspecified|z=Other|||=No attempt to code"),
                                         ("Color", "007VideoColor", 3, 1, "a=One color|b=Black-and-white|c=Multicolored|m=Mixed|n=Not applicable|u=Unknown|z=Other|||=No attempt to code")]),
    ("z", "Unspecified", "007Unspec", [("Category of material", "007CatZ", 0, 1, "z=Unspecified"),
                                       ("Specific material designation", "007UnspecSmd", 1, 1, "m=Multiple physical forms|u=Unspecified|z=Other|||=No attempt to code")]),
]

# Positions common to every bibliographic 008: (label, source, start, length, codes or None).
COMMON_008_HEAD = [
    ("Date entered on file", "<<<TEXT>>>", 0, 6, None),
    ("Type of date", "008DateType", 6, 1, "b=No dates given; B.C. date involved|c=Continuing resource currently published|d=Continuing resource ceased publication|e=Detailed date|i=Inclusive dates of collection|k=Range of years of bulk of collection|m=Multiple dates|n=Dates unknown|p=Date of distribution/release/issue and production/recording session when different|q=Questionable date|r=Reprint/reissue date and original date|s=Single known date/probable date|t=Publication date and copyright date|u=Continuing resource status unknown|||=No attempt to code"),
    ("Date 1", "<<<TEXT>>>", 7, 4, None),
    ("Date 2", "<<<TEXT>>>", 11, 4, None),
    ("Place of publication", "Country", 15, 3, None),
]
COMMON_008_TAIL = [
    ("Language", "Language", 35, 3, None),
    ("Modified record", "008Modified", 38, 1, "_=Not modified|d=Dashed-on information omitted|o=Completely romanized/printed cards romanized|r=Completely romanized/printed cards in script|s=Shortened|x=Missing characters|||=No attempt to code"),
    ("Cataloging source", "008Source", 39, 1, "_=National bibliographic agency|c=Cooperative cataloging program|d=Other|u=Unknown|||=No attempt to code"),
]
AUDIENCE = "_=Unknown or not specified|a=Preschool|b=Primary|c=Pre-adolescent|d=Adolescent|e=Adult|f=Specialized|g=General|j=Juvenile|||=No attempt to code"
FORM_OF_ITEM = "_=None of the following|a=Microfilm|b=Microfiche|c=Microopaque|d=Large print|f=Braille|o=Online|q=Direct electronic|r=Regular print reproduction|s=Electronic|||=No attempt to code"
GOVPUB = "_=Not a government publication|a=Autonomous or semi-autonomous component|c=Multilocal|f=Federal/national|i=International intergovernmental|l=Local|m=Multistate|o=Government publication-level undetermined|s=State, provincial, territorial, dependent, etc.|u=Unknown if item is government publication|z=Other|||=No attempt to code"

FORMATS_008 = [
    ("Books", "008Books", [
        ("Illustrations", "008BooksIllus", 18, 4, "_=No illustrations|a=Illustrations|b=Maps|c=Portraits|d=Charts|e=Plans|f=Plates|g=Music|h=Facsimiles|i=Coats of arms|j=Genealogical tables|k=Forms|l=Samples|m=Phonodisc, phonowire, etc.|o=Photographs|p=Illuminations|||=No attempt to code"),
        ("Target audience", "008Audience", 22, 1, AUDIENCE),
        ("Form of item", "008FormOfItem", 23, 1, FORM_OF_ITEM),
        ("Nature of contents", "008BooksContents", 24, 4, "_=No specified nature of contents|a=Abstracts/summaries|b=Bibliographies|c=Catalogs|d=Dictionaries|e=Encyclopedias|f=Handbooks|g=Legal articles|i=Indexes|j=Patent document|k=Discographies|l=Legislation|m=Theses|n=Surveys of literature in a subject area|o=Reviews|p=Programmed texts|q=Filmographies|r=Directories|s=Statistics|t=Technical reports|u=Standards/specifications|v=Legal cases and case notes|w=Law reports and digests|y=Yearbooks|z=Treaties|2=Offprints|5=Calendars|6=Comics/graphic novels|||=No attempt to code"),
        ("Government publication", "008GovPub", 28, 1, GOVPUB),
        ("Conference publication", "008Conference", 29, 1, "0=Not a conference publication|1=Conference publication|||=No attempt to code"),
        ("Festschrift", "008Festschrift", 30, 1, "0=Not a festschrift|1=Festschrift|||=No attempt to code"),
        ("Index", "008Index", 31, 1, "0=No index|1=Index present|||=No attempt to code"),
        ("Literary form", "008LitForm", 33, 1, "0=Not fiction|1=Fiction|c=Comic strips|d=Dramas|e=Essays|f=Novels|h=Humor, satires, etc.|i=Letters|j=Short stories|m=Mixed forms|p=Poetry|s=Speeches|u=Unknown|||=No attempt to code"),
        ("Biography", "008Biography", 34, 1, "_=No biographical material|a=Autobiography|b=Individual biography|c=Collective biography|d=Contains biographical information|||=No attempt to code"),
    ]),
    ("Computer files", "008ComputerFiles", [
        ("Target audience", "008Audience", 22, 1, AUDIENCE),
        ("Form of item", "008FormOfItem", 23, 1, "_=Unknown or not specified|o=Online|q=Direct electronic|||=No attempt to code"),
        ("Type of computer file", "008FileType", 26, 1, "a=Numeric data|b=Computer program|c=Representational|d=Document|e=Bibliographic data|f=Font|g=Game|h=Sound|i=Interactive multimedia|j=Online system or service|m=Combination|u=Unknown|z=Other|||=No attempt to code"),
        ("Government publication", "008GovPub", 28, 1, GOVPUB),
    ]),
    ("Visual materials", "008VisualMaterials", [
        ("Running time", "<<<TEXT>>>", 18, 3, None),
        ("Target audience", "008Audience", 22, 1, AUDIENCE),
        ("Government publication", "008GovPub", 28, 1, GOVPUB),
        ("Form of item", "008FormOfItem", 29, 1, FORM_OF_ITEM),
        ("Type of visual material", "008VisualType", 33, 1, "a=Art original|b=Kit|c=Art reproduction|d=Diorama|f=Filmstrip|g=Game|i=Picture|k=Graphic|l=Technical drawing|m=Motion picture|n=Chart|o=Flash card|p=Microscope slide|q=Model|r=Realia|s=Slide|t=Transparency|v=Videorecording|w=Toy|z=Other|||=No attempt to code"),
        ("Technique", "008Technique", 34, 1, "a=Animation|c=Animation and live action|l=Live action|n=Not applicable|u=Unknown|z=Other|||=No attempt to code"),
    ]),
    ("Music", "008Music", [
        ("Form of composition", "008MusicForm", 18, 2, "mu=Multiple forms|nn=Not applicable|uu=Unknown|zz=Other|||=No attempt to code"),
        ("Format of music", "008MusicFormat", 20, 1, "a=Full score|b=Miniature or study score|c=Accompaniment reduced for keyboard|d=Voice score with accompaniment omitted|e=Condensed score or piano-conductor score|g=Close score|h=Chorus score|i=Condensed score|j=Performer-conductor part|k=Vocal score|l=Score|m=Multiple score formats|n=Not applicable|p=Piano score|u=Unknown|z=Other|||=No attempt to code"),
        ("Target audience", "008Audience", 22, 1, AUDIENCE),
        ("Form of item", "008FormOfItem", 23, 1, FORM_OF_ITEM),
    ]),
    ("Maps", "008Maps", [
        ("Government publication", "008GovPub", 28, 1, GOVPUB),
        ("Form of item", "008FormOfItem", 29, 1, FORM_OF_ITEM),
        ("Index", "008Index", 31, 1, "0=No index|1=Index present|||=No attempt to code"),
    ]),
    ("Serials", "008Serials", [
        ("Frequency", "008Frequency", 18, 1, "_=No determinable frequency|a=Annual|b=Bimonthly|c=Semiweekly|d=Daily|e=Biweekly|f=Semiannual|g=Biennial|h=Triennial|i=Three times a week|j=Three times a month|k=Continuously updated|m=Monthly|q=Quarterly|s=Semimonthly|t=Three times a year|u=Unknown|w=Weekly|z=Other|||=No attempt to code"),
        ("Regularity", "008Regularity", 19, 1, "n=Normalized irregular|r=Regular|u=Unknown|x=Completely irregular|||=No attempt to code"),
        ("Type of continuing resource", "008CrType", 21, 1, "_=None of the following|d=Updating database|l=Updating loose-leaf|m=Monographic series|n=Newspaper|p=Periodical|w=Updating Web site|||=No attempt to code"),
        ("Form of original item", "008FormOfItem", 22, 1, FORM_OF_ITEM),
        ("Form of item", "008FormOfItem", 23, 1, FORM_OF_ITEM),
        ("Government publication", "008GovPub", 28, 1, GOVPUB),
        ("Conference publication", "008Conference", 29, 1, "0=Not a conference publication|1=Conference publication|||=No attempt to code"),
        ("Entry convention", "008EntryConvention", 34, 1, "0=Successive entry|1=Latest entry|2=Integrated entry|||=No attempt to code"),
    ]),
    ("Mixed materials", "008MixedMaterials", [
        ("Form of item", "008FormOfItem", 23, 1, FORM_OF_ITEM),
    ]),
]

AUTH_LEADER = [
    ("Record status", "ALdrStatus", 5, 1, "a=Increase in encoding level|c=Corrected or revised|d=Deleted|n=New|o=Obsolete|s=Deleted; heading split|x=Deleted; heading replaced"),
    ("Type of record", "ALdrType", 6, 1, "z=Authority data"),
    ("Encoding level", "ALdrEncLevel", 17, 1, "n=Complete authority record|o=Incomplete authority record"),
    ("Punctuation policy", "ALdrPunctuation", 18, 1, "_=No information provided|c=Punctuation omitted|i=Punctuation included|u=Unknown"),
]
AUTH_008 = [
    ("Date entered on file", "<<<TEXT>>>", 0, 6, None),
    ("Direct or indirect geographic subdivision", "008AGeoSubd", 6, 1, "_=Not subdivided geographically|d=Subdivided geographically-direct|i=Subdivided geographically-indirect|n=Not applicable|||=No attempt to code"),
    ("Romanization scheme", "008ARoman", 7, 1, "a=International standard|b=National standard|c=National library association standard|d=National library standard|e=Local standard|f=Standard of unknown origin|g=Conventional romanization|n=Not applicable|||=No attempt to code"),
    ("Language of catalog", "008ALanguage", 8, 1, "_=No information provided|b=English and French|e=English only|f=French only|||=No attempt to code"),
    ("Kind of record", "008AKind", 9, 1, "a=Established heading|b=Untraced reference|c=Traced reference|d=Subdivision|e=Node label|f=Established heading and subdivision|g=Reference and subdivision"),
    ("Descriptive cataloging rules", "008ARules", 10, 1, "a=Earlier rules|b=AACR 1|c=AACR 2|d=AACR 2 compatible heading|z=Other|n=Not applicable|||=No attempt to code"),
    ("Subject heading system", "008ASubjectSystem", 11, 1, "a=Library of Congress Subject Headings|b=LC subject headings for children's literature|c=Medical Subject Headings|d=National Agricultural Library subject authority file|k=Canadian Subject Headings|n=Not applicable|r=Art and Architecture Thesaurus|s=Sears List of Subject Headings|v=Repertoire de vedettes-matiere|z=Other|||=No attempt to code"),
    ("Type of series", "008ASeriesType", 12, 1, "a=Monographic series|b=Multipart item|c=Series-like phrase|n=Not applicable|z=Other|||=No attempt to code"),
    ("Numbered or unnumbered series", "008ASeriesNumbered", 13, 1, "a=Numbered|b=Unnumbered|c=Numbering varies|n=Not applicable|||=No attempt to code"),
    ("Heading use-main or added entry", "008AUseMain", 14, 1, "a=Appropriate|b=Not appropriate|||=No attempt to code"),
    ("Heading use-subject added entry", "008AUseSubject", 15, 1, "a=Appropriate|b=Not appropriate|||=No attempt to code"),
    ("Heading use-series added entry", "008AUseSeries", 16, 1, "a=Appropriate|b=Not appropriate|||=No attempt to code"),
    ("Type of subject subdivision", "008ASubdType", 17, 1, "a=Topical|b=Form|c=Chronological|d=Geographic|e=Language|n=Not applicable|||=No attempt to code"),
    ("Type of government agency", "008AGovAgency", 28, 1, "_=Not a government agency|a=Autonomous or semi-autonomous component|c=Multilocal|f=Federal/national|i=International intergovernmental|l=Local|m=Multistate|o=Government agency-type undetermined|s=State, provincial, territorial, dependent, etc.|u=Unknown if heading is government agency|z=Other|||=No attempt to code"),
    ("Reference evaluation", "008ARefEval", 29, 1, "a=Tracings are consistent with the heading|b=Tracings are not necessarily consistent with the heading|n=Not applicable|||=No attempt to code"),
    ("Record update in process", "008AUpdate", 31, 1, "a=Record can be used|b=Record is being updated|||=No attempt to code"),
    ("Undifferentiated personal name", "008AUndiff", 32, 1, "a=Differentiated personal name|b=Undifferentiated personal name|n=Not applicable|||=No attempt to code"),
    ("Level of establishment", "008AEstablishment", 33, 1, "a=Fully established|b=Memorandum|c=Provisional|d=Preliminary|n=Not applicable|||=No attempt to code"),
    ("Modified record", "008AModified", 38, 1, "_=Not modified|s=Shortened|x=Missing characters|||=No attempt to code"),
    ("Cataloging source", "008ASource", 39, 1, "_=National bibliographic agency|c=Cooperative cataloging program|d=Other|u=Unknown|||=No attempt to code"),
]
HOLD_LEADER = [
    ("Record status", "HLdrStatus", 5, 1, "c=Corrected or revised|d=Deleted|n=New"),
    ("Type of record", "HLdrType", 6, 1, "u=Unknown|v=Multipart item holdings|x=Single-part item holdings|y=Serial item holdings"),
    ("Encoding level", "HLdrEncLevel", 17, 1, "1=Holdings level 1|2=Holdings level 2|3=Holdings level 3|4=Holdings level 4|5=Holdings level 4 with piece designation|m=Mixed level|u=Unknown|z=Other level"),
]
HOLD_008 = [
    ("Date entered on file", "<<<TEXT>>>", 0, 6, None),
    ("Receipt or acquisition status", "008HReceipt", 6, 1, "0=Unknown|1=Other receipt or acquisition status|2=Received and complete or ceased|3=On order|4=Currently received|5=Not currently received"),
    ("Method of acquisition", "008HMethod", 7, 1, "c=Cooperative or consortial purchase|d=Deposit|e=Exchange|f=Free|g=Gift|l=Legal deposit|m=Membership|n=Non-library purchase|p=Purchase|q=Lease|u=Unknown|z=Other"),
    ("Expected acquisition end date", "<<<TEXT>>>", 8, 4, None),
    ("General retention policy", "008HRetention", 12, 1, "0=Unknown|1=Other general retention policy|2=Retained except as replaced by updates|3=Sample issue retained|4=Retained until replaced by microform|5=Retained until replaced by cumulation, replacement volume, or revision|6=Retained for a limited period|7=Not retained|8=Permanently retained"),
    ("Specific retention policy", "<<<TEXT>>>", 13, 3, None),
    ("Completeness", "008HCompleteness", 16, 1, "0=Other|1=Complete|2=Incomplete|3=Scattered|4=Not applicable"),
    ("Number of copies reported", "<<<TEXT>>>", 17, 3, None),
    ("Lending policy", "008HLending", 20, 1, "a=Will lend|b=Will not lend|c=Will lend hard copy only|l=Limited lending policy|u=Unknown"),
    ("Reproduction policy", "008HReproduction", 21, 1, "a=Will reproduce|b=Will not reproduce|u=Unknown"),
    ("Language", "Language", 22, 3, None),
    ("Separate or composite copy report", "008HCopyReport", 25, 1, "0=Separate copy report|1=Composite copy report"),
    ("Date of report", "<<<TEXT>>>", 26, 6, None),
]


def fixed_file(leader, codes_008, cat_007=None, formats_008=None, name_008=None):
    """A *marcfix.cfg: [000Code], [007Code], [008Code] and the sections they name."""
    text = "[000Code]\n1=Leader,LeaderElements\n"
    sections = {}
    text += element_section("LeaderElements", [(l, s, p, n) for l, s, p, n, _ in leader])
    for _, s, _, _, c in leader:
        sections[s] = codes(c)
    if cat_007:
        text += "[007Code]\n" + "".join(f"{cat}={label},{sec}\n" for cat, label, sec, _ in cat_007)
        for _, _, sec, elements in cat_007:
            text += element_section(sec, [(l, s, p, n) for l, s, p, n, _ in elements])
            for _, s, _, _, c in elements:
                sections[s] = codes(c)
    text += "[008Code]\n"
    if formats_008:
        text += "".join(f"{i + 1}={label},{sec}\n" for i, (label, sec, _) in enumerate(formats_008))
        for _, sec, specific in formats_008:
            elements = COMMON_008_HEAD + specific + COMMON_008_TAIL
            text += element_section(sec, [(l, s, p, n) for l, s, p, n, _ in elements])
            for _, s, _, _, c in elements:
                if c:
                    sections[s] = codes(c)
    else:
        label, sec = name_008
        text += f"1={label},{sec}\n" + element_section(sec, [(l, s, p, n) for l, s, p, n, _ in codes_008])
        for _, s, _, _, c in codes_008:
            if c:
                sections[s] = codes(c)
    for name, pairs in sections.items():
        text += codes_section(name, pairs)
    return text


# ---- Variable fields ----------------------------------------------------------------------------
# Each field: tag, repeatable, first indicator values, second indicator values ("#" a blank),
# subfields as "code+repeatability" items ("aN bR ..."), mandatory subfield codes.

NAME_X00 = "aN bN cR dN eR fN gR jR kR lN nR pR qN tN uN 0R 1R 4R 6N 8R"
NAME_X10 = "aN bR cR dR eR fN gR kR lN nR pR tN uN 0R 1R 4R 6N 8R"
NAME_X11 = "aN cR dN eR fN gR jR kR lN nR pR qN tN uN 0R 1R 4R 6N 8R"
TITLE_X30 = "aN dR fN gR hN kR lN mR nR oN pR rN sN tN 0R 1R 6N 8R"
SUBJ = " vR xR yR zR 2N 3N"
LINK = "aN bN cN dN gR hN iR kR mN nR oR rR sN tN uN wR xN yN zR 4R 6N 7N 8R"
SERIES_8XX = " vN wR xN 3N 5R 7N"

# Bibliographic fields come from MARC::Lint's definitions (read_lint_fields); these few are kept
# from the working subset because MARC::Lint leaves them out: 440 (obsolete, dated in bibobs.cfg).
BIB_KEPT = [
    ("440", "R", "#", "0123456789", "aN nR pR vN wR xN 0R 6N 8R"),
]
# Mandatory subfields of bibliographic fields (MARC::Lint has no such notion).
BIB_MANDATORY = {"100": "a", "110": "a", "111": "a", "130": "a", "240": "a", "245": "a", "246": "a"}
# 880 takes the indicators and subfields of the field it stands for: any of them.
FIELD_880 = ("880", "R", "#0123456789", "#0123456789", " ".join(c + "R" for c in "abcdefghijklmnopqrstuvwxyz0123456789"))

AUTH_FIELDS = [
    ("001", "N"), ("003", "N"), ("005", "N"), ("008", "N"),
    ("010", "N", "#", "#", "aN zR 8R"),
    ("016", "R", "#7", "#", "aN zR 2N 8R"),
    ("024", "R", "0123478", "#", "aN cN dN qR zR 0R 1R 2N 6N 8R"),
    ("035", "R", "#", "#", "aN zR 6N 8R"),
    ("040", "N", "#", "#", "aN bN cN dR eR fN 6N 8R"),
    ("042", "N", "#", "#", "aR"),
    ("043", "N", "#", "#", "aR bR cR 0R 1R 2R 6N 8R"),
    ("046", "R", "#", "#", "fN gN kN lN oN pN qN rN sN tN uR vR xR zR 2N 6N 8R"),
    ("050", "R", "#", "04", "aN bN dN 5R 6N 8R"),
    ("053", "R", "#", "04", "aN bN cN 5R 6N 8R"),
    ("065", "R", "#", "#", "aN bR 2N 6N 8R"),
    ("080", "R", "#01", "#", "aN bN xR 2N 6N 8R"),
    ("082", "R", "017", "#04", "aN bN 2N 6N 8R"),
    ("083", "R", "017", "#04", "aN bN cN dN yN zN 2N 6N 8R"),
    ("100", "N", "013", "#", NAME_X00 + " vR xR yR zR"),
    ("110", "N", "012", "#", NAME_X10 + " vR xR yR zR"),
    ("111", "N", "012", "#", NAME_X11 + " vR xR yR zR"),
    ("130", "N", "#", "0123456789", TITLE_X30 + " vR xR yR zR"),
    ("148", "N", "#", "#", "aN vR xR yR zR 6N 8R"),
    ("150", "N", "#", "#", "aN bN gR vR xR yR zR 6N 8R"),
    ("151", "N", "#", "#", "aN gR vR xR yR zR 6N 8R"),
    ("155", "N", "#", "#", "aN vR xR yR zR 6N 8R"),
    ("180", "N", "#", "#", "vR xR yR zR 6N 8R"),
    ("181", "N", "#", "#", "vR xR yR zR 6N 8R"),
    ("182", "N", "#", "#", "vR xR yR zR 6N 8R"),
    ("185", "N", "#", "#", "vR xR yR zR 6N 8R"),
    ("260", "R", "#", "#", "aR iN 0R 6N 8R"),
    ("360", "R", "#", "#", "aR iN 0R 6N 8R"),
    ("368", "R", "#", "#", "aR bR cR dR sN tN uR vR 0R 1R 2N 6N 8R"),
    ("370", "R", "#", "#", "aN bN cR eR fR gR sN tN uR vR 0R 1R 2N 6N 8R"),
    ("372", "R", "#", "#", "aR sN tN uR vR 0R 1R 2N 6N 8R"),
    ("373", "R", "#", "#", "aR sN tN uR vR 0R 1R 2N 6N 8R"),
    ("374", "R", "#", "#", "aR sN tN uR vR 0R 1R 2N 6N 8R"),
    ("375", "R", "#", "#", "aR sN tN uR vR 2N 6N 8R"),
    ("377", "R", "#", "#7", "aR lR 0R 1R 2N 6N 8R"),
    ("378", "R", "#", "#", "qN uR vR 6N 8R"),
    ("380", "R", "#", "#", "aR 0R 1R 2N 6N 8R"),
    ("381", "R", "#", "#", "aR uR vR 0R 1R 2N 6N 8R"),
    ("400", "R", "013", "#", NAME_X00 + " hN iR mR oN rN sN vR wN xR yR zR 5R"),
    ("410", "R", "012", "#", NAME_X10 + " hN iR mR oN rN sN vR wN xR yR zR 5R"),
    ("411", "R", "012", "#", NAME_X11 + " hN iR sN vR wN xR yR zR 5R"),
    ("430", "R", "#", "0123456789", TITLE_X30 + " iR vR wN xR yR zR 5R"),
    ("448", "R", "#", "#", "aN iR vR wN xR yR zR 5R 6N 8R"),
    ("450", "R", "#", "#", "aN bN gR iR vR wN xR yR zR 5R 6N 8R"),
    ("451", "R", "#", "#", "aN gR iR vR wN xR yR zR 5R 6N 8R"),
    ("455", "R", "#", "#", "aN iR vR wN xR yR zR 5R 6N 8R"),
    ("500", "R", "013", "#", NAME_X00 + " hN iR mR oN rN sN vR wN xR yR zR 5R"),
    ("510", "R", "012", "#", NAME_X10 + " hN iR mR oN rN sN vR wN xR yR zR 5R"),
    ("511", "R", "012", "#", NAME_X11 + " hN iR sN vR wN xR yR zR 5R"),
    ("530", "R", "#", "0123456789", TITLE_X30 + " iR vR wN xR yR zR 5R"),
    ("548", "R", "#", "#", "aN iR vR wN xR yR zR 0R 5R 6N 8R"),
    ("550", "R", "#", "#", "aN bN gR iR vR wN xR yR zR 0R 5R 6N 8R"),
    ("551", "R", "#", "#", "aN gR iR vR wN xR yR zR 0R 5R 6N 8R"),
    ("555", "R", "#", "#", "aN iR vR wN xR yR zR 0R 5R 6N 8R"),
    ("663", "N", "#", "#", "aN bR tR 5R 6N 8R"),
    ("664", "N", "#", "#", "aN bR 5R 6N 8R"),
    ("665", "N", "#", "#", "aR 6N 8R"),
    ("666", "N", "#", "#", "aR 6N 8R"),
    ("667", "R", "#", "#", "aN 5R 6N 8R"),
    ("670", "R", "#", "#", "aN bN uR wR 6N 8R"),
    ("675", "N", "#", "#", "aR 6N 8R"),
    ("678", "R", "01", "#", "aR bN uR 6N 8R"),
    ("680", "R", "#", "#", "aR iR 5R 6N 8R"),
    ("681", "R", "#", "#", "aR iR 5R 6N 8R"),
    ("682", "N", "#", "#", "aR iN 0R 5R 6N 8R"),
    ("688", "R", "#", "#", "aN 6N 8R"),
    ("700", "R", "013", "0123456", NAME_X00 + " hN iR mR oN rN sN vR wN xR yR zR 2N 5R"),
    ("710", "R", "012", "0123456", NAME_X10 + " hN iR mR oN rN sN vR wN xR yR zR 2N 5R"),
    ("750", "R", "#", "0123456", "aN bN gR iR vR wN xR yR zR 0R 2N 5R 6N 8R"),
    ("751", "R", "#", "0123456", "aN gR iR vR wN xR yR zR 0R 2N 5R 6N 8R"),
    ("856", "R", "#012347", "#012348", "aR bR cR dR fR hN iR jN kN lN mR nN oN pN qN rN sR tR uR vR wR xR yR zR 2N 3N 6N 7N 8R"),
    FIELD_880,
]

CHRON = "aR bR cR dR eR fR gR hR iR jR kR lR mR nR oN pN qN sR tN uR vR wN xN yR zR 6N 8N"
HOLD_FIELDS = [
    ("001", "N"), ("003", "N"), ("004", "N"), ("005", "N"), ("006", "R"), ("007", "R"), ("008", "N"),
    ("010", "N", "#", "#", "aN zR 8R"),
    ("014", "R", "01", "#", "aN 6N 8R"),
    ("020", "R", "#", "#", "aN cN qR zR 6N 8R"),
    ("022", "R", "#01", "#", "aN lN mR yR zR 2N 6N 8R"),
    ("024", "R", "0123478", "#01", "aN cN dN qR zR 2N 6N 8R"),
    ("035", "R", "#", "#", "aN zR 6N 8R"),
    ("040", "N", "#", "#", "aN bN cN dR eR 6N 8R"),
    ("066", "N", "#", "#", "aN bN cR"),
    ("337", "R", "#", "#", "aR bR 0R 1R 2N 3N 6N 8R"),
    ("338", "R", "#", "#", "aR bR 0R 1R 2N 3N 6N 8R"),
    ("506", "R", "#01", "#", "aN bR cR dR eR fR uR 2N 3N 5N 6N 8R"),
    ("538", "R", "#", "#", "aN iN uR 3N 5N 6N 8R"),
    ("541", "R", "#01", "#", "aN bN cN dN eN fN hN nR oR 3N 5N 6N 8R"),
    ("561", "R", "#01", "#", "aN uR 3N 5N 6N 8R"),
    ("562", "R", "#", "#", "aR bR cR dR eR 3N 5N 6N 8R"),
    ("563", "R", "#", "#", "aN uR 3N 5N 6N 8R"),
    ("583", "R", "#01", "#", "aN bR cR dR eR fR hR iR jR kR lR nR oR uR xR zR 2N 3N 5N 6N 8R"),
    ("841", "N", "#", "#", "aN bN eN"),
    ("842", "N", "#", "#", "aN 6N 8R"),
    ("843", "R", "#", "#", "aN bR cR dN eR fN mR nR 3N 6N 7N 8R"),
    ("844", "N", "#", "#", "aN 6N 8R"),
    ("845", "R", "#", "#", "aN bN cN dN fR gR qN uR 2N 3N 5N 6N 8R"),
    ("852", "R", "#012345678", "#012", "aN bR cR dR eR fR gR hN iR jN kR lN mR nN pN qN sR tN uR xR zR 2N 3N 6N 8R"),
    ("853", "R", "0123", "0123", CHRON),
    ("854", "R", "0123", "0123", CHRON),
    ("855", "R", "#", "#", CHRON),
    ("856", "R", "#012347", "#012348", "aR bR cR dR fR hN iR jN kN lN mR nN oN pN qN rN sR tR uR vR wR xR yR zR 2N 3N 6N 7N 8R"),
    ("863", "R", "#345", "#0124", "aN bN cN dN eN fN gN hN iN jN kN lN mN nN oR pN qN sR tN vR wN xR zR 6N 8N"),
    ("864", "R", "#345", "#0124", "aN bN cN dN eN fN gN hN iN jN kN lN mN nN oR pN qN sR tN vR wN xR zR 6N 8N"),
    ("865", "R", "#45", "#0124", "aN bN cN dN eN fN hN iN jN kN lN mN oR pN qN sR tN vR wN xR zR 6N 8N"),
    ("866", "R", "#345", "0127", "aN xR zR 2N 6N 8N"),
    ("867", "R", "#345", "0127", "aN xR zR 2N 6N 8N"),
    ("868", "R", "#345", "0127", "aN xR zR 2N 6N 8N"),
    ("876", "R", "#", "#", "aN bR cR dR eR hR jR lR pR rR tN xR zR 3N 6N 8R"),
    ("877", "R", "#", "#", "aN bR cR dR eR hR jR lR pR rR tN xR zR 3N 6N 8R"),
    ("878", "R", "#", "#", "aN bR cR dR eR hR jR lR pR rR tN xR zR 3N 6N 8R"),
    FIELD_880,
]


LOCAL_INDICATORS = "#0123456789abcdefghijklmnopqrstuvwxyz"
LOCAL_SUBFIELDS = " ".join(c + "R" for c in "abcdefghijklmnopqrstuvwxyz0123456789")


def is_local(tag):
    """The local-use tags of every MARC 21 format: 09X, 59X, 69X, 9XX and X9X, and 0X9."""
    return tag[1] == "9" or tag[0] == "9" or (tag[0] == "0" and tag[2] == "9")


def with_local_fields(fields):
    """The fields and a permissive definition (any indicator, any subfield, repeatable) of every
    local-use tag that they do not define, in tag order."""
    defined = {f[0] for f in fields}
    local = [(f"{n:03d}", "R", LOCAL_INDICATORS, LOCAL_INDICATORS, LOCAL_SUBFIELDS)
             for n in range(10, 1000) if is_local(f"{n:03d}") and f"{n:03d}" not in defined]
    return sorted(list(fields) + local, key=lambda f: f[0])


def read_lint_fields():
    """MARC::Lint's bibliographic definitions: {tag: (repeatable, ind1, ind2, subfields)}, with
    subfields as "code+repeatability" items and None for a tag listed without definitions."""
    with open(LINT, encoding="latin-1") as f:
        data = f.read().split("\n__DATA__\n", 1)[1]
    fields = {}
    for block in data.split("\n\n"):
        lines = [line.rstrip() for line in block.strip("\n").split("\n") if line.strip()]
        if not lines:
            continue
        tag, rep = lines[0].split()[:2]
        assert len(tag) == 3 and tag.isdigit() and rep in ("R", "NR"), lines[0]
        rep = "R" if rep == "R" else "N"
        if len(lines) < 4:
            fields[tag] = (rep, None, None, None)
            continue
        indicators = {}
        subfields = []
        for line in lines[1:]:
            words = line.split(None, 2)
            if line[0].isspace():
                continue  # a control field's one line: no subfields
            key, value = words[0], words[1]
            if key in ("ind1", "ind2"):
                indicators[key] = value
                continue
            assert value in ("R", "NR"), line
            codes = key
            if len(key) == 3 and key[1] == "-":
                codes = "".join(chr(c) for c in range(ord(key[0]), ord(key[2]) + 1))
            for code in codes:
                subfields.append(code + ("R" if value == "R" else "N"))
        fields[tag] = (rep, indicators.get("ind1"), indicators.get("ind2"), " ".join(subfields))
    return fields


def lint_indicator(value):
    """Indicator values of MARC::Lint ("blank", "b01", "0-9") in the "#" notation."""
    if value == "blank":
        return "#"
    if len(value) == 3 and value[1] == "-":
        value = "".join(chr(c) for c in range(ord(value[0]), ord(value[2]) + 1))
    return value.replace("b", "#")


def bib_fields(lint):
    """The bibliographic fields: MARC::Lint's definitions; for the holdings fields it lists without
    definitions, those of the holdings table; 880 any; the kept fields; local fields."""
    holdings = {f[0]: f for f in HOLD_FIELDS}
    fields = [FIELD_880] + BIB_KEPT
    for tag, (rep, ind1, ind2, subfields) in lint.items():
        if tag == "880":
            continue
        if tag < "010":
            fields.append((tag, rep))
        elif subfields is None:
            fields.append((tag, rep) + holdings[tag][2:])
        else:
            field = (tag, rep, lint_indicator(ind1), lint_indicator(ind2), subfields)
            fields.append(field + ((BIB_MANDATORY[tag],) if tag in BIB_MANDATORY else ()))
    assert len({f[0] for f in fields}) == len(fields)
    return with_local_fields(fields)


def hundred_files(prefix, fields):
    files = {h: [] for h in range(10)}
    master = []
    for i, f in enumerate(fields):
        tag, rep = f[0], f[1]
        master.append(f"{i + 1}={tag} {'1' if rep == 'R' else '0'}")
        if len(f) < 5:
            continue
        ind1, ind2, subfields = f[2], f[3], f[4]
        mandatory = f[5] if len(f) > 5 else ""
        h = int(tag[0])
        lines = []
        for n, values in ((1, ind1), (2, ind2)):
            lines.append(f"[{tag}Ind{n}]")
            lines += [f"{k + 1}={'_' if v == '#' else v}" for k, v in enumerate(values)]
        lines.append(f"[{tag}]")
        seen = set()
        k = 0
        for item in subfields.split():
            code, r = item[0], item[1]
            if code in seen:
                continue
            seen.add(code)
            k += 1
            lines.append(f"{k}={code} {'1' if r == 'R' else '0'}{'M' if code in mandatory else ''}")
        files[h].append("\n".join(lines) + "\n")
    for h in range(10):
        write(f"{CHILD}/{prefix}marc{h}xx.cfg", "".join(files[h]))
    return master


def read_code_lists():
    """The code lists of MARC::Lint::CodeData: {name: [code, ...]}."""
    with open(CODE_DATA, encoding="latin-1") as f:
        text = f.read()
    lists = {}
    for m in re.finditer(r'^%(\w+) = map \{\(\$_, 1\)\} \(split "\\t", \("(.*?)"\)\);', text, re.M):
        lists[m.group(1)] = m.group(2).split("\t")
    return lists


def rewrite_after_marker(path, marker, keep, generated):
    """Rewrites a hand-written configuration file: its sections that keep() accepts (with the
    comments before them) stay as they are; the generated sections follow the marker line at its
    end, with the line ending of the file's first line."""
    with open(path, encoding="latin-1", newline="") as f:
        text = f.read().split(marker.split(" from ")[0])[0]
    lines = text.splitlines(keepends=True)
    newline = "\r\n" if lines and lines[0].endswith("\r\n") else "\n"
    out, comments, kept = [], [], True
    for line in lines:
        if line.startswith(";") or not line.strip():
            comments.append(line)
            continue
        if line.startswith("["):
            kept = keep(line.strip()[1:-1])
        if kept:
            out += comments + [line]
        comments = []
    body = "".join(out) + "".join(line + newline for line in [marker] + generated)
    with open(path, "wb") as f:
        f.write(body.encode("latin-1"))


def name_of(names, code):
    return names.get(code, code).encode("latin-1", "replace").decode("latin-1")


def main():
    lint = read_lint_fields()
    lists = read_code_lists()

    write(f"{PARENT}/bmarcfix.cfg", fixed_file(BIB_LEADER, None, CAT_007, FORMATS_008))
    write(f"{CHILD}/amarcfix.cfg", fixed_file(AUTH_LEADER, AUTH_008, name_008=("Authority", "008Authority")))
    write(f"{CHILD}/hmarcfix.cfg", fixed_file(HOLD_LEADER, HOLD_008, name_008=("Holdings", "008Holdings")))

    master = "[Bibliographic Fields]\n" + "\n".join(hundred_files("b", bib_fields(lint))) + "\n"
    master += "[Mandatory Bibliographic Fields]\n1=008\n2=245\n"
    master += "[Authority Fields]\n" + "\n".join(hundred_files("a", with_local_fields(AUTH_FIELDS))) + "\n"
    master += "[Mandatory Authority Fields]\n1=008\n"
    master += "[Holdings Fields]\n" + "\n".join(hundred_files("h", with_local_fields(HOLD_FIELDS))) + "\n"
    master += "[Mandatory Holdings Fields]\n1=008\n2=852\n"
    write(f"{CHILD}/master.cfg", master)

    # Names: ISO 639-2 and the hand-written tables; a code they do not name stands for itself.
    with open(ISO_639_2, encoding="utf-8") as f:
        language_names = {e.get("bibliographic", e["alpha_3"]): e["name"] for e in json.load(f)["639-2"]}
    country_names = {}
    with open(COUNTRIES, encoding="utf-8") as f:
        for row in f:
            if row.strip() and not row.startswith("#"):
                code, name, status = row.rstrip("\n").split("\t")
                country_names.setdefault((code, status), name)
    with open(LANGUAGES_DISCONTINUED, encoding="utf-8") as f:
        gone_names = dict(row.rstrip("\n").split("\t") for row in f if row.strip() and not row.startswith("#"))

    # MARC::Lint's lists joined with the codes that the repository's lists give as current (codes
    # newer than MARC::Lint's data): a code current in either is current. A code that is current
    # again (reused) is only written as current: marking it obsolete would report every record
    # that uses it now. A blank is written "_"; two-letter country codes unpadded (the reader pads
    # them).
    languages = sorted(set(lists["LanguageCodes"]) | {c for c in language_names if "-" not in c})
    lines = ["[Language]"]
    lines += [f"{c.replace(' ', '_')}={name_of(language_names, c) if c.strip() else 'No information provided'}"
              for c in languages]
    write(f"{PARENT}/lang.cfg", "\n".join(lines) + "\n")
    current = {c: n for (c, status), n in country_names.items() if status == "current"}
    discontinued = {c: n for (c, status), n in country_names.items() if status == "discontinued"}
    countries = sorted({c.rstrip() for c in lists["CountryCodes"]} | set(current))
    lines = ["[Country]"] + [f"{c}={name_of({**discontinued, **current}, c)}" for c in countries]
    write(f"{PARENT}/country.cfg", "\n".join(lines) + "\n")

    countries_gone = sorted(({c.rstrip() for c in lists["ObsoleteCountryCodes"]} | set(discontinued)) - set(countries))
    lines = ["[CountryObsolete]"]
    lines += [f"{k}={c} {name_of(discontinued, c)}" for k, c in enumerate(countries_gone, 1)]
    # No year after the code: the codes are marked obsolete without a dated entry.
    lines.append("[LanguageObsolete]")
    languages_gone = sorted((set(lists["ObsoleteLanguageCodes"]) | set(gone_names)) - set(languages))
    lines += [f"{k}={c} {name_of(gone_names, c)}" for k, c in enumerate(languages_gone, 1)]
    marker = f"; Written by scripts/gen_sample_tag_tables.py from {SOURCE}."
    rewrite_after_marker(BIB_OBSOLETE, marker, lambda s: s not in ("CountryObsolete", "LanguageObsolete"), lines)

    # Geographic area codes: keys write "-" as "H"; the value of a discontinued code keeps a
    # replacement ("//" and the new code) that the hand-written file gives.
    def gac_key(code):
        return code.replace("-", "H")
    gacs = sorted(lists["GeogAreaCodes"])
    gacs_gone = sorted(set(lists["ObsoleteGeogAreaCodes"]) - set(gacs))
    # The look-up ignores the case of keys once it found the exact key in its section: keys that
    # differ only in case may share a section (both current), never stand in both.
    assert not {gac_key(c).lower() for c in gacs} & {gac_key(c).lower() for c in gacs_gone}
    replacements = {}
    with open(GACS, encoding="latin-1") as f:
        section = ""
        for line in f.read().splitlines():
            if line.startswith("["):
                section = line.strip()[1:-1]
            elif section == "GacsObsolete" and "//" in line and "=" in line:
                key, value = line.split("=", 1)
                replacements[key] = value
    lines = ['; Geographic area codes of 043 $a: keys write "-" as "H".', "[GACs]"]
    lines += [f"{gac_key(c)}={c}" for c in gacs]
    lines += ["[GacsObsolete]"] + [f"{gac_key(c)}={replacements.get(gac_key(c), c)}" for c in gacs_gone]
    rewrite_after_marker(GACS, marker, lambda s: s not in ("GACs", "GacsObsolete"), lines)

    # Source codes of $2 in the coded places of codes.cfg: subject headings (650, 651) and
    # genre/form terms (655). A code current in a list is valid there; a code only on the
    # obsolete list is marked obsolete ("^").
    places = {}
    for current, gone, where in (("Sources600_651", "ObsoleteSources600_651", ("B650/2", "B651/2")),
                                 ("Sources655", "ObsoleteSources655", ("B655/2",))):
        for code in lists[current]:
            places.setdefault(code, []).extend(where)
        for code in sorted(set(lists[gone]) - set(lists[current])):
            places.setdefault(code, []).extend(w + "^" for w in where)
    lines = ["; Source codes of subject headings and genre/form terms: the places where each is valid.",
             "[CodesForCodedSubfields]"]
    lines += [f"{code}={' '.join(where)}" for code, where in sorted(places.items())]
    rewrite_after_marker(CODES, marker, lambda s: s != "CodesForCodedSubfields", lines)


if __name__ == "__main__":
    main()
