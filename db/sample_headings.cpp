// The heading rows of the sample database, derived from the stored records.

#include "db/sample_headings.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "marc/utf8_marc_record_class.h"

namespace sampledb {
namespace {

constexpr char kDelimiter = '\x1F';

// Tag families and their rows; the codes are those the heading's role template names.
constexpr HeadingRule kRules[] = {
    {"00", "abcdfgklmnopqrst", "N", "p", "E"},
    {"10", "abcdfgklmnoprst", "N", "c", "E"},
    {"11", "acdefgklnpqst", "N", "m", "E"},
    {"30", "acdefgklnpqst", "T", "a", ""},
    {"40", "acdefgklnpqst", "T", "t", ""},
    {"50", "abcd", "S", "", ""},
    {"51", "a", "N", "c", ""},
    {"55", "abc", "S", "", ""},
};

bool isHeadingTag(std::string_view tag) {
  return tag.size() == 3 && (tag[0] == '1' || tag[0] == '4' || tag[0] == '5' || tag[0] == '6' || tag[0] == '7' ||
                             tag[0] == '8');
}

// The subfields of the text whose codes are admitted, in order, each with its delimiter.
std::string admittedSubfields(std::string_view text, std::string_view codes) {
  std::string kept;
  std::size_t at = text.find(kDelimiter);
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    const char code = text[at + 1];
    if (codes.find(code) != std::string_view::npos) kept.append(text.substr(at, next == std::string_view::npos ? next : next - at));
    at = next;
  }
  return kept;
}

bool hasSubfield(std::string_view text, char code) {
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1))
    if (at + 1 < text.size() && text[at + 1] == code) return true;
  return false;
}

std::string firstSubfield(std::string_view text, char code) {
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == code) {
      const std::size_t next = text.find(kDelimiter, at + 1);
      return std::string(text.substr(at + 2, next == std::string_view::npos ? next : next - at - 2));
    }
  }
  return "";
}

std::string admittedCodesFor(const HeadingRule& rule, bool subdivisions) {
  return std::string(rule.codes) + (subdivisions ? std::string(kSubdivisionCodes) : std::string());
}

}  // namespace

const HeadingRule* RuleForTag(std::string_view tag) {
  if (!isHeadingTag(tag)) return nullptr;
  for (const HeadingRule& rule : kRules)
    if (tag.substr(1) == rule.kind) return &rule;
  return nullptr;
}

std::string ThesaurusLetterForIndicator(char indicator) {
  switch (indicator) {
    case '0': return "a";
    case '1': return "b";
    case '2': return "c";
    case '3': return "d";
    case '5': return "k";
    case '6': return "v";
    default: return "";
  }
}

std::string HeadingKey(Utf8MarcRecordClass& record, const std::string& format, const std::string& tag,
                       const std::string& indicators, const std::string& text, std::string_view admittedCodes) {
  const std::string filed = record.RemoveNonfilingCharacters(format, tag, indicators, text);
  return record.NormString(record.RemoveDelimiters(admittedSubfields(filed, admittedCodes), " "), true);
}

HeadingRowWriter::HeadingRowWriter(std::string characterSet, std::map<std::string, std::string> thesaurusCodes)
    : characterSet_(std::move(characterSet)),
      thesaurusCodes_(std::move(thesaurusCodes)),
      record_(std::make_unique<Utf8MarcRecordClass>()) {
  record_->setCharacterSetIn(characterSet_);
  record_->setCharacterSetOut(characterSet_);
}

HeadingRowWriter::~HeadingRowWriter() = default;

void HeadingRowWriter::Attach(RecordLoader& loader) {
  loader.AddRowWriter([this](RecordLoader& l, const StoredRecord& stored, RecordKind kind, std::int32_t id) {
    if (kind == RecordKind::Authority) AuthorityRows(l, stored, id);
    if (kind == RecordKind::Bibliographic) BibliographicRows(l, stored, id);
  });
}

std::string HeadingRowWriter::ThesaurusLetter(char indicator, const std::string& code2) const {
  if (indicator != '7') return ThesaurusLetterForIndicator(indicator);
  const auto it = thesaurusCodes_.find(code2);
  return it == thesaurusCodes_.end() ? "z" : it->second;
}

HeadingRowWriter::Heading& HeadingRowWriter::HeadingFor(const std::string& key, const std::string& indexType,
                                                        const std::string& headingType, const std::string& display) {
  const auto id = std::make_tuple(key, indexType, headingType);
  auto it = headingIndex_.find(id);
  if (it == headingIndex_.end()) {
    Heading heading;
    heading.id = static_cast<std::int32_t>(headings_.size() + 1);
    heading.key = key;
    heading.indexType = indexType;
    heading.headingType = headingType;
    heading.display = display;
    headings_.push_back(std::move(heading));
    it = headingIndex_.emplace(id, headings_.size() - 1).first;
  }
  return headings_[it->second];
}

void HeadingRowWriter::AuthorityRows(RecordLoader& loader, const StoredRecord& stored, std::int32_t id) {
  Utf8MarcRecordClass& r = *record_;
  r.setMarcRecordIn(stored.record);
  const std::string recordKind = r.Get008Value(9, 1);
  const std::string thesaurus = r.Get008Value(11, 1);
  const bool series = !r.Get008Value(12, 1).empty() && std::string_view("abc").find(r.Get008Value(12, 1)) != std::string_view::npos;
  const std::string scopeNote = r.FldFindFirst("680", "") ? "Y" : "N";
  const std::string format = r.MarcRecordFormat();

  std::int32_t established = 0;
  std::string tag, indicators, text;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    r.FldGetInfo(tag, indicators, text);
    if (tag.size() != 3) continue;
    if (tag == "781") {
      loader.InsertRow("AUTH_INDEX", {{"AUTH_ID", id},
                                      {"INDEX_CODE", std::string("7810")},
                                      {"NORMAL_HEADING", HeadingKey(r, format, tag, indicators, text, "z")},
                                      {"DISPLAY_HEADING", admittedSubfields(text, "z")}});
      continue;
    }
    const char family = tag[0];
    if (family != '1' && family != '4' && family != '5') continue;
    const std::string referenceType = family == '1' ? "A" : family == '4' ? "s" : "a";
    if (tag[1] == '8') {
      // Subdivision records: 18X authorized, 48X see-from.
      if (recordKind != "d" || family == '5') continue;
      const std::string key = HeadingKey(r, format, tag, indicators, text, kSubdivisionCodes);
      const std::string display = admittedSubfields(text, kSubdivisionCodes);
      if (key.empty()) continue;
      const std::string type = display.size() > 1 ? display.substr(1, 1) : std::string();
      const std::string authorized = family == '1' ? "Y" : "N";
      const auto subdivisionKey = std::make_tuple(key, type, authorized);
      auto it = subdivisionIndex_.find(subdivisionKey);
      if (it == subdivisionIndex_.end()) {
        subdivisions_.push_back({static_cast<std::int32_t>(subdivisions_.size() + 1), type, key, display, authorized,
                                 thesaurus});
        it = subdivisionIndex_.emplace(subdivisionKey, subdivisions_.size() - 1).first;
      }
      loader.InsertRow("AUTH_SUBDIVISION", {{"AUTH_ID", id},
                                            {"SUBDIV_ID_POINTER", subdivisions_[it->second].id},
                                            {"REFERENCE_TYPE", referenceType},
                                            {"DISPLAY_SUBDIV", display}});
      continue;
    }
    const HeadingRule* rule = RuleForTag(tag);
    if (!rule) continue;
    const bool subject = rule->headingType.empty() || rule->kind == "51";
    const std::string codes = admittedCodesFor(*rule, subject);
    const std::string key = HeadingKey(r, format, tag, indicators, text, codes);
    if (key.empty()) continue;
    const std::string display = admittedSubfields(text, codes);
    const bool nameTitle = !rule->nameTitleIndex.empty() && hasSubfield(display, 't');
    const std::string indexType(nameTitle ? rule->nameTitleIndex : rule->indexType);
    std::string headingType(rule->headingType.empty() ? thesaurus : rule->headingType);
    if (rule->kind == "30" && series) headingType = "t";
    Heading& heading = HeadingFor(key, indexType, headingType, display);
    std::string refs = family != '1' ? "R" : recordKind == "b" ? "B" : recordKind == "c" ? "C" : "A";
    if (heading.staffRefs.empty() || refs == "A") heading.staffRefs = refs;
    if (family == '1') established = heading.id;
    loader.InsertRow("AUTH_HEADING", {{"AUTH_ID", id},
                                      {"HEADING_ID_POINTER", heading.id},
                                      {"HEADING_ID_POINTEE", family == '1' ? heading.id : established},
                                      {"REFERENCE_TYPE", referenceType},
                                      {"SCOPE_NOTE_PRESENT", scopeNote},
                                      {"DISPLAY_HEADING", display}});
  }
}

void HeadingRowWriter::BibliographicRows(RecordLoader& loader, const StoredRecord& stored, std::int32_t id) {
  Utf8MarcRecordClass& r = *record_;
  r.setMarcRecordIn(stored.record);
  const std::string format = r.MarcRecordFormat();
  const bool suppressed = stored.suppressInOpac == "Y";
  std::string mainTag, mainIndicators, mainText;

  auto addHeading = [&](const std::string& key, const std::string& indexType, const std::string& headingType,
                        const std::string& display) {
    if (key.empty()) return;
    Heading& heading = HeadingFor(key, indexType, headingType, display);
    ++heading.staffBibs;
    if (!suppressed) ++heading.opacBibs;
    loader.InsertRow("BIB_HEADING", {{"BIB_ID", id}, {"HEADING_ID", heading.id}, {"DISPLAY_HEADING", display}});
  };

  std::string tag, indicators, text;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    r.FldGetInfo(tag, indicators, text);
    if (tag.size() != 3) continue;
    if (tag == "245") {
      loader.InsertRow("BIB_INDEX", {{"BIB_ID", id},
                                     {"INDEX_CODE", std::string("2450")},
                                     {"NORMAL_HEADING", HeadingKey(r, format, tag, indicators, text, "ahnp")},
                                     {"DISPLAY_HEADING", admittedSubfields(text, "ahnp")}});
      continue;
    }
    if (tag == "240" && !mainTag.empty()) {
      // The name/title of the main entry and its uniform title.
      const HeadingRule* rule = RuleForTag(mainTag);
      const std::string name = admittedSubfields(mainText, rule->codes);
      const std::string title = admittedSubfields(r.RemoveNonfilingCharacters(format, tag, indicators, text), "adfgklmnoprs");
      const std::string display = name + std::string(1, kDelimiter) + "t" + (title.size() > 2 ? title.substr(2) : "");
      addHeading(r.NormString(r.RemoveDelimiters(display, " "), true), std::string(rule->nameTitleIndex),
                 std::string(rule->headingType), display);
      continue;
    }
    if (tag[0] == '4' && tag == "490") continue;
    const HeadingRule* rule = RuleForTag(tag);
    if (!rule || tag[0] == '5') continue;
    if (tag[0] == '1' && mainTag.empty()) {
      mainTag = tag;
      mainIndicators = indicators;
      mainText = text;
    }
    const bool subjectField = tag[0] == '6';
    const std::string codes = admittedCodesFor(*rule, subjectField);
    const std::string display = admittedSubfields(r.RemoveNonfilingCharacters(format, tag, indicators, text), codes);
    const bool nameTitle = !rule->nameTitleIndex.empty() && hasSubfield(display, 't');
    std::string headingType(rule->headingType);
    if (rule->headingType.empty()) {
      headingType = ThesaurusLetter(indicators.size() > 1 ? indicators[1] : ' ', firstSubfield(text, '2'));
      if (headingType.empty()) continue;
    }
    addHeading(HeadingKey(r, format, tag, indicators, text, codes),
               std::string(nameTitle ? rule->nameTitleIndex : rule->indexType), headingType, display);
  }
}

void HeadingRowWriter::Finish(RecordLoader& loader) {
  for (const Heading& h : headings_) {
    loader.InsertRow("HEADING", {{"HEADING_ID", h.id},
                                 {"INDEX_TYPE", h.indexType},
                                 {"HEADING_TYPE", h.headingType},
                                 {"NORMAL_HEADING", h.key},
                                 {"DISPLAY_HEADING", h.display},
                                 {"OPACBIBS", h.opacBibs},
                                 {"STAFFBIBS", h.staffBibs},
                                 {"STAFFREFS", h.staffRefs}});
  }
  for (const Subdivision& s : subdivisions_) {
    loader.InsertRow("SUBDIVISION", {{"SUBDIV_ID", s.id},
                                     {"SUBDIV_TYPE", s.type},
                                     {"NORMAL_SUBDIV", s.key},
                                     {"DISPLAY_SUBDIV", s.display},
                                     {"AUTHORIZED", s.authorized},
                                     {"HEADING_TYPE", s.headingType}});
  }
  for (const auto& [code, letter] : thesaurusCodes_)
    loader.InsertRow("HEADING_TYPE", {{"HEADING_CODE", code}, {"HEADING_TYPE", letter}});
  headings_.clear();
  headingIndex_.clear();
  subdivisions_.clear();
  subdivisionIndex_.clear();
}

}  // namespace sampledb

namespace sampledb {
namespace {

std::string isoRecord(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    const std::string field = text + '\x1E';
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04zu%05zu", tag.c_str(), field.size(), data.size());
    directory += entry;
    data += field;
  }
  const std::size_t base = 24 + directory.size() + 1;
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", base);
  leader.replace(12, 5, number);
  std::snprintf(number, sizeof number, "%05zu", base + data.size() + 1);
  leader.replace(0, 5, number);
  return leader + directory + "\x1E" + data + "\x1D";
}

}  // namespace

std::vector<std::string> ReadMarcText(const std::string& path, const std::string& characterSet,
                                      const std::string& outputSet) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> records;
  Utf8MarcRecordClass record;
  record.setCharacterSetIn(characterSet);
  record.setCharacterSetOut(outputSet.empty() ? characterSet : outputSet);
  std::string leader;
  std::vector<std::pair<std::string, std::string>> fields;
  auto flush = [&] {
    if (leader.size() == 24) {
      record.setMarcRecordIn(isoRecord(leader, fields));
      records.push_back(record.MarcRecordOut());
    }
    leader.clear();
    fields.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      flush();
      continue;
    }
    if (line[0] == '#' || line.size() < 4) continue;
    const std::string tag = line.substr(0, 3);
    std::string text = line.substr(4);
    if (tag == "LDR") {
      leader = text;
      continue;
    }
    if (tag.compare(0, 2, "00") != 0) {
      for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
        if (text[i] == '_') text[i] = ' ';
      for (char& c : text)
        if (c == '$') c = '\x1F';
    }
    fields.emplace_back(tag, text);
  }
  flush();
  return records;
}

}  // namespace sampledb

namespace sampledb {
namespace {

constexpr std::string_view kAuthorizedNames[] = {"Smith, John,$d1950-", "Brown, Mary,$d1900-1980", "Jones, David"};
constexpr std::string_view kSeeFromNames[] = {"Smith, J.$q(John),$d1950-", "Brown, M.$q(Mary),$d1900-1980"};
constexpr std::string_view kSubjects[] = {"Art$xHistory", "Art, French$xHistory$y20th century", "Art$zFrance"};
constexpr std::string_view kPlaces[] = {"Chicago (Ill.)", "Buffalo (N.Y.)", "Lincoln (Ill. : Logan County)"};

std::string generatedRecord(Utf8MarcRecordClass& record, const std::string& leader,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<std::pair<std::string, std::string>> coded;
  for (auto [tag, text] : fields) {
    for (char& c : text)
      if (c == '$') c = '\x1F';
    coded.emplace_back(tag, text);
  }
  record.setMarcRecordIn(isoRecord(leader, coded));
  return record.MarcRecordOut();
}

}  // namespace

std::vector<std::string> GenerateRecords(std::size_t bibliographic, std::size_t authority, std::uint32_t seed) {
  std::mt19937 random(seed);
  Utf8MarcRecordClass record;
  record.setCharacterSetIn("U");
  record.setCharacterSetOut("U");
  const std::string authorityLeader = "00000nz  a2200000n  4500";
  const std::string bookLeader = "00000nam a2200000 i 4500";
  const std::string authority008 = "850101n| acannaaab          a aaa     c";
  std::vector<std::string> records;
  records.reserve(bibliographic + authority);
  for (std::size_t n = 1; n <= authority; ++n) {
    const std::string name = "Generated, Person " + std::to_string(n);
    records.push_back(generatedRecord(record, authorityLeader,
                                      {{"001", std::to_string(500000 + n)},
                                       {"008", authority008},
                                       {"100", "1 $a" + name + ",$d1900-"},
                                       {"400", "1 $aPerson " + std::to_string(n) + " Generated,$d1900-"}}));
  }
  for (std::size_t n = 1; n <= bibliographic; ++n) {
    const std::uint32_t pick = static_cast<std::uint32_t>(random());
    std::vector<std::pair<std::string, std::string>> fields{{"001", std::to_string(100000 + n)}};
    switch (n % 6) {
      case 0:
        if (authority > 0 && pick % 2 == 0)
          fields.emplace_back("100", "1 $aGenerated, Person " + std::to_string(1 + pick % authority) + ",$d1900-");
        else
          fields.emplace_back("100", "1 $a" + std::string(kAuthorizedNames[pick % std::size(kAuthorizedNames)]));
        break;
      case 1:
        fields.emplace_back("100", "1 $a" + std::string(kSeeFromNames[pick % std::size(kSeeFromNames)]));
        break;
      case 2:
        fields.emplace_back("100", "1 $aUnknown, Author " + std::to_string(pick % 100000));
        break;
      case 3:
        fields.emplace_back("650", " 0$a" + std::string(kSubjects[pick % std::size(kSubjects)]));
        break;
      case 4:
        fields.emplace_back("651", " 0$a" + std::string(kPlaces[pick % std::size(kPlaces)]));
        break;
      default:
        fields.emplace_back("830", " 0$aJournal of things ;$vv. " + std::to_string(1 + pick % 40));
        break;
    }
    fields.emplace_back("245", "10$aGenerated title " + std::to_string(n) + ".");
    records.push_back(generatedRecord(record, bookLeader, fields));
  }
  return records;
}

}  // namespace sampledb
