#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "rulex_test_support.h"
#include "tag_table_dump.h"

using A = RulexClassUtf8TestAccess;

namespace {

// A copy of the tag-table fixture in the case's own folder (reading writes FfdStanzas.cfg).
class NewerLayoutTest : public RulexTest {
 protected:
  void SetUp() override {
    RulexTest::SetUp();
    std::filesystem::copy(fixturePath("validate/tags2000"), folder_, std::filesystem::copy_options::recursive);
    r_.setTagTablePath(path("tables/marc"));
    r_.setConfigurationFilePath(path("config"));
    A::setFfdStanzasPath(r_, path("config/FfdStanzas.cfg"));
    platform::profile::clearCache();
  }
  RulexClassUtf8 r_;
};

TEST_F(NewerLayoutTest, WholeTablesMatchTheirDumps) {
  for (char kind : {'B', 'A', 'H'}) {
    SCOPED_TRACE(kind);
    A::readNewerLayout(r_, kind);
    const std::string dump = dumpTagTable(A::tags(r_, kind));
    std::ifstream in(fixturePath(std::string("validate/tags2000-expected-") + kind + ".txt"), std::ios::binary);
    const std::string expected(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(dump, expected);
    if (dump != expected) std::fprintf(stderr, "%s", dump.c_str());
  }
  EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace

namespace {

const FfdEntry* findDefinition(const ConfigTags& t, const std::string& tag, const std::string& selector) {
  for (int i = 1; i <= t.FfdLast; ++i)
    if (t.Ffd[i].Tag == tag && t.Ffd[i].Selector == selector) return &t.Ffd[i];
  return nullptr;
}

std::string elementList(const FfdEntry& d) {
  std::string out;
  for (int k = 1; k <= d.DataCount; ++k) {
    const FfdValue& v = d.Data[k];
    out += std::to_string(v.Start) + "," + std::to_string(v.Length) + "," + std::to_string(v.Kind) + ":" + v.Codes + " ";
  }
  return out;
}

TEST_F(RulexTest, StanzasEnterElementsWithTheirValueLists) {
  writeFile("bibsup.cfg",
            "[FixedFieldLengths]\r\n007a=8\r\n008A=40\r\n008B=40,40\r\n[008BDFMPSU]\r\n15=Place of publication\r\n");
  writeFile("values.cfg",
            "[DateEntered2]\r\nMaxCodes=2\r\n0=1 one\r\n1=2 two\r\n[Blank]\r\nMaxCodes=3\r\n0=_ Not applicable\r\n"
            "2=a\r\n[Country]\r\nMaxCodes=2\r\n0=us\r\n1=xxk\r\n[MapAspect]\r\nMaxCodes=1\r\n0=a\r\n");
  struct Case {
    const char* name;
    char table;
    const char* selector;
    const char* tag;
    std::vector<std::string> stanzas;
    const char* elements;
    std::string mask;
  };
  const Case cases[] = {
      {"no value list", 'B', "B", "008", {"DateEntered 0 6 2"}, "", ""},
      {"value list", 'B', "B", "008", {"DateEntered2 0 6 2"}, "1,6,2:*1*2* ", ""},
      {"blank code and missing key", 'B', "B", "008", {"Blank 5 1 1"}, "6,1,1:* *a* ", ""},
      {"three words skipped", 'A', "A", "008", {"Blank 6 1 1//008HeadingSubject 15 1//MapAspect 17 1 1"},
       "7,1,1:* *a* 18,1,1:*a* ", std::string(8, 'x') + std::string(9, ' ') + "x" + std::string(24, ' ')},
      {"two calls one definition", 'B', "BDFMPSU", "008", {"Country 15 3 1", "Blank 6 1 1"},
       "16,3,1:*us *xxk* 7,1,1:* *a* ", std::string(40, 'x')},
      {"unpadded without B", 'A', "A", "008", {"Country 15 3 1"}, "16,3,1:*us*xxk* ", ""},
      {"007 mask", 'B', "a", "007", {"MapAspect 2 1 1"}, "3,1,1:*a* ", "xxxxxxxx"},
      {"007 without lengths", 'B', "c", "007", {}, "", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulexClassUtf8 r;
    r.setConfigurationFilePath(folder_.string());
    for (const std::string& stanza : c.stanzas) A::addValues(r, c.table, c.selector, c.tag, stanza, path("values.cfg"));
    if (c.stanzas.empty()) A::addValues(r, c.table, c.selector, c.tag, "", path("values.cfg"));
    const ConfigTags& t = A::tags(r, c.table);
    ASSERT_EQ(t.FfdLast, 1);
    EXPECT_EQ(elementList(t.Ffd[1]), c.elements);
    if (!c.mask.empty()) {
      EXPECT_EQ(t.Ffd[1].DefinedMask, c.mask);
    }
  }
  // The 007 a mask before its elements: a blank at position 3.
  RulexClassUtf8 r;
  r.setConfigurationFilePath(folder_.string());
  A::addValues(r, 'B', "a", "007", "", path("values.cfg"));
  EXPECT_EQ(A::tags(r, 'B').Ffd[1].DefinedMask, "xx xxxxx");
  EXPECT_EQ(A::tags(r, 'B').Ffd[1].MinLength, 8);
  // 008A=40: eight "x" and 34 blanks before the elements mark their positions.
  A::addValues(r, 'A', "A", "008", "", path("values.cfg"));
  EXPECT_EQ(A::tags(r, 'A').Ffd[1].DefinedMask, std::string(8, 'x') + std::string(34, ' '));
  // The label comes from the supplementary file's section of the tag and selector.
  A::addValues(r, 'B', "BDFMPSU", "008", "Country 15 3 1", path("values.cfg"));
  EXPECT_EQ(findDefinition(A::tags(r, 'B'), "008", "BDFMPSU")->Data[1].Label, "Place of publication");
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(RulexTest, Bib006DefinitionsComeFromOneLetter008s) {
  writeFile("bibsup.cfg", "[FixedFieldLengths]\r\n008B=40\r\n");
  writeFile("values.cfg",
            "[Illus]\r\nMaxCodes=1\r\n0=a\r\n[Bio]\r\nMaxCodes=1\r\n0=a\r\n[Lang]\r\nMaxCodes=1\r\n0=eng\r\n");
  RulexClassUtf8 r;
  r.setConfigurationFilePath(folder_.string());
  r.setForceUndefinedFixedFieldsToBlank(true);
  A::addValues(r, 'B', "BDFMPSU", "008", "Lang 35 3 7", path("values.cfg"));
  A::addValues(r, 'B', "B", "008", "Illus 18 4 2//Bio 34 1 1//Lang 35 3 7", path("values.cfg"));
  A::completeMasksAndMake006(r);
  const ConfigTags& t = A::tags(r, 'B');
  EXPECT_TRUE(r.ForceUndefinedFixedFieldsToBlank());  // a common mask exists
  EXPECT_EQ(t.FfdPointer[1].First, 3);
  EXPECT_EQ(t.FfdPointer[1].Last, 3);  // none from "BDFMPSU"
  const FfdEntry* d = findDefinition(t, "006", "at");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->MinLength, 18);
  EXPECT_EQ(d->MaxLength, 18);
  EXPECT_EQ(elementList(*d), "2,4,2:*a* 18,1,1:*a* -1,3,7:*eng* ");
  EXPECT_EQ(findDefinition(t, "008", "B")->DefinedMask, std::string(40, 'x') + "  ");
  // A common definition without a mask (no key 008B) switches the blanking off.
  writeFile("bibsup.cfg", "[FixedFieldLengths]\r\n");
  platform::profile::clearCache();
  RulexClassUtf8 bare;
  bare.setConfigurationFilePath(folder_.string());
  bare.setForceUndefinedFixedFieldsToBlank(true);
  A::addValues(bare, 'B', "BDFMPSU", "008", "Lang 35 3 7", path("values.cfg"));
  A::addValues(bare, 'B', "B", "008", "Illus 18 4 2", path("values.cfg"));
  A::completeMasksAndMake006(bare);
  EXPECT_FALSE(bare.ForceUndefinedFixedFieldsToBlank());
}

TEST_F(NewerLayoutTest, FixedFieldsRecordTheirLinesAndKeepBlankingOn) {
  r_.setForceUndefinedFixedFieldsToBlank(true);
  A::readNewerLayout(r_, 'B');
  // No common 008 definition: each material's gives its own mask, and the user's switch stays.
  EXPECT_TRUE(r_.ForceUndefinedFixedFieldsToBlank());
  EXPECT_EQ(findDefinition(A::tags(r_, 'B'), "008", "B")->DefinedMask.substr(0, 40), std::string(40, 'x'));
  const std::string stanzas = readFile("config/FfdStanzas.cfg");
  EXPECT_NE(stanzas.find("[BDFMPSU000]\r\n6=LdrStatus\r\n7=LdrType\r\n18=LdrEnc"), std::string::npos) << stanzas;
  EXPECT_EQ(stanzas.find("9=LdrControl"), std::string::npos);  // the line without a fifth field
  EXPECT_NE(stanzas.find("[c007]"), std::string::npos);
  EXPECT_NE(stanzas.find("[B008]\r\n1=<<<TEXT>>>"), std::string::npos);
  EXPECT_NE(stanzas.find("23=<<<TEXT>>>"), std::string::npos);  // free text at 008/22: recorded, no element
}

TEST_F(NewerLayoutTest, SectionNamesGiveTheSelector) {
  writeFile("tables/bmarcfix.cfg",
            "[008Code]\r\n5=Maps and globes,008Maps\r\n9=Continuing resources,Local Set\r\nnocomma\r\n"
            "[008Maps]\r\nRelief,008Relief,18,4,0\r\n[Local Set]\r\nPlace,Country,15,3,0\r\n"
            "[008Relief]\r\n_=No relief\r\n");
  platform::profile::clearCache();
  A::readNewerLayout(r_, 'B');
  const ConfigTags& t = A::tags(r_, 'B');
  const FfdEntry* maps = findDefinition(t, "008", "P");
  ASSERT_NE(maps, nullptr);
  EXPECT_EQ(elementList(*maps), "19,4,2:* * ");
  const FfdEntry* local = findDefinition(t, "008", "LOCALSET");  // normalized, blanks removed
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->MaxLength, 0);
  EXPECT_EQ(local->DefinedMask, "");
}

TEST_F(NewerLayoutTest, DefinitionsGrowByTen) {
  std::string codes = "[007Code]\r\n", sections;
  for (int i = 0; i < 11; ++i) {
    const char c = static_cast<char>('a' + i);
    codes += std::string(1, c) + "=Category " + c + ",S" + c + "\r\n";
    sections += std::string("[S") + c + "]\r\nCategory,C" + c + ",0,1,0\r\n[C" + c + "]\r\n" + c + "=x\r\n";
  }
  writeFile("tables/bmarcfix.cfg", codes + sections);
  platform::profile::clearCache();
  ConfigTags& t = A::tags(r_, 'B');
  A::emptyTagTable(r_, t);
  A::readNewerLayoutFixed007(r_);
  EXPECT_EQ(t.FfdLast, 11);
  EXPECT_EQ(t.FfdMax, 20);
  EXPECT_EQ(t.Ffd.size(), 21u);
  EXPECT_EQ(t.Ffd[0].Tag, "");
  EXPECT_EQ(t.FfdPointer[2].First, 1);
  EXPECT_EQ(t.FfdPointer[2].Last, 11);
}

TEST_F(NewerLayoutTest, VariableFieldEdgeCases) {
  writeFile("tables/marc/master.cfg",
            "[Bibliographic Fields]\r\n1=245 1 Title\r\n2=246\r\n[Mandatory Bibliographic Fields]\r\n1=245\r\n");
  platform::profile::clearCache();
  ConfigTags& t = A::tags(r_, 'B');
  const std::string before = dumpTagTable(t);
  A::readVariableFields(r_, 'B', "X");
  EXPECT_EQ(dumpTagTable(t), before);
  A::readVariableFields(r_, 'B', "B");
  ASSERT_EQ(t.VfdLast, 2);
  EXPECT_EQ(t.Vfd[1].Repeatable, "Y");
  EXPECT_EQ(t.Vfd[2].Repeatable, "N");
  EXPECT_EQ(t.Vfd[2].Subfields, "");
  EXPECT_EQ(t.VfdPointer[2].First, 1);
  EXPECT_EQ(t.VfdPointer[2].Last, 2);
}

}  // namespace

namespace {

// Fields of the ISO 2709 records of a file: (leader, tag, field data) for each field.
struct RawField {
  std::string leader, tag, data;
};
std::vector<RawField> rawFields(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string all(std::istreambuf_iterator<char>(in), {});
  std::vector<RawField> out;
  std::size_t from = 0;
  while (from + 24 < all.size()) {
    const std::size_t end = all.find('\x1D', from);
    if (end == std::string::npos) break;
    const std::string rec = all.substr(from, end - from);
    from = end + 1;
    const std::size_t base = std::stoul(rec.substr(12, 5));
    for (std::size_t e = 24; e + 12 <= base - 1; e += 12) {
      const std::size_t length = std::stoul(rec.substr(e + 3, 4)), start = std::stoul(rec.substr(e + 7, 5));
      out.push_back({rec.substr(0, 24), rec.substr(e, 3), rec.substr(base + start, length - 1)});
    }
  }
  return out;
}

const VfdEntry* vfdOf(const ConfigTags& t, const std::string& tag) {
  for (int i = 1; i <= t.VfdLast; ++i)
    if (t.Vfd[i].Tag == tag) return &t.Vfd[i];
  return nullptr;
}

TEST_F(RulexTest, SampleTagTablesDefineTheSampleRecords) {
  RulexClassUtf8 r;
  r.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
  r.setConfigurationFilePath(std::string(CORVEX_DATA_DIR) + "/validation");
  A::setFfdStanzasPath(r, path("FfdStanzas.cfg"));
  for (char kind : {'B', 'A', 'H'}) A::readNewerLayout(r, kind);
  EXPECT_TRUE(sink_.messages.empty());

  const ConfigTags& b = A::tags(r, 'B');
  EXPECT_EQ(b.FfdPointer[3].Last - b.FfdPointer[3].First + 1, 7);  // one 008 per format
  EXPECT_EQ(b.FfdPointer[1].Last - b.FfdPointer[1].First + 1, 7);  // and one 006 each
  EXPECT_EQ(b.FfdPointer[2].Last - b.FfdPointer[2].First + 1, 15);  // every 007 category
  EXPECT_EQ(b.MandatoryFields, "008 245");
  EXPECT_EQ(vfdOf(b, "440")->FieldObsolete, "Y");
  const FfdEntry* books = findDefinition(b, "008", "B");
  ASSERT_NE(books, nullptr);
  bool language = false;
  for (int k = 1; k <= books->DataCount; ++k)
    if (books->Data[k].Start == 36) language = books->Data[k].Codes.substr(0, 13) == "*   *aar*abk*";
  EXPECT_TRUE(language);  // the MARC language list, "no information" (blanks) first
  ASSERT_NE(findDefinition(A::tags(r, 'A'), "008", "A"), nullptr);
  ASSERT_NE(findDefinition(A::tags(r, 'H'), "008", "H"), nullptr);

  auto vfd = [&](const std::string& tag) -> const VfdEntry* {
    for (int i = 1; i <= b.VfdLast; ++i)
      if (b.Vfd[i].Tag == tag) return &b.Vfd[i];
    return nullptr;
  };
  // A value is defined when it is listed, valid or obsolete (a list that begins with a blank
  // begins with "*").
  auto holds = [](const std::string& list, char value) {
    for (std::size_t i = !list.empty() && list[0] == '*' ? 1 : 0; i + 1 < list.size(); i += 2)
      if (list[i] == value) return true;
    return false;
  };
  for (const char* file : {"one-novel.mrc", "two-novels.mrc", "ansel-test-records.marc8.mrc"}) {
    for (const RawField& f : rawFields(std::string(CORVEX_DATA_DIR) + "/samples/" + file)) {
      SCOPED_TRACE(std::string(file) + " " + f.tag);
      const VfdEntry* v = vfd(f.tag);
      ASSERT_NE(v, nullptr);
      if (f.tag.compare(0, 2, "00") == 0) continue;
      EXPECT_TRUE(holds(v->Ind1Values, f.data[0])) << v->Ind1Values;
      EXPECT_TRUE(holds(v->Ind2Values, f.data[1])) << v->Ind2Values;
      // The character-set test records carry a 500 $t, which MARC 21 does not define.
      if (std::string(file).find("ansel") != std::string::npos) continue;
      for (std::size_t p = f.data.find('\x1F'); p != std::string::npos; p = f.data.find('\x1F', p + 1)) {
        bool defined = false;
        for (std::size_t t = 0; t < v->Subfields.size(); t += 3) defined = defined || v->Subfields[t] == f.data[p + 1];
        EXPECT_TRUE(defined) << "$" << f.data[p + 1];
      }
    }
  }
}

// The mark after a code of a padded code list ("*" defined, "^" obsolete), or 0 when not listed.
char markOf(const std::string& codes, const std::string& code) {
  for (std::size_t i = 1; i + code.size() < codes.size(); i += code.size() + 1)
    if (codes.compare(i, code.size(), code) == 0) return codes[i + code.size()];
  return 0;
}

TEST_F(RulexTest, SampleTagTablesCodeThePlaceOfPublicationAndTheLanguage) {
  RulexClassUtf8 r;
  r.setTagTablePath(std::string(CORVEX_DATA_DIR) + "/tagtables/marc21");
  r.setConfigurationFilePath(std::string(CORVEX_DATA_DIR) + "/validation");
  A::setFfdStanzasPath(r, path("FfdStanzas.cfg"));
  A::readNewerLayout(r, 'B');
  EXPECT_TRUE(sink_.messages.empty());

  // The places of the sample records.
  std::set<std::string> places;
  for (const char* file : {"one-novel.mrc", "two-novels.mrc", "ansel-test-records.marc8.mrc"})
    for (const RawField& f : rawFields(std::string(CORVEX_DATA_DIR) + "/samples/" + file))
      if (f.tag == "008") places.insert(f.data.substr(15, 3));
  ASSERT_FALSE(places.empty());

  const ConfigTags& b = A::tags(r, 'B');
  int formats = 0;
  for (int d = b.FfdPointer[3].First; d <= b.FfdPointer[3].Last; ++d) {
    const FfdEntry& def = b.Ffd[d];
    SCOPED_TRACE(def.Selector);
    const FfdValue* place = nullptr;
    const FfdValue* language = nullptr;
    for (int k = 1; k <= def.DataCount; ++k) {
      if (def.Data[k].Start == 16) place = &def.Data[k];
      if (def.Data[k].Start == 36) language = &def.Data[k];
    }
    ASSERT_NE(place, nullptr);
    ASSERT_NE(language, nullptr);
    ++formats;
    EXPECT_EQ(place->Length, 3);
    for (const std::string& code : places) EXPECT_EQ(markOf(place->Codes, code), '*') << code;
    const std::vector<std::pair<std::string, char>> cases = {
        {"xxu", '*'}, {"enk", '*'}, {"fr ", '*'}, {"gw ", '*'}, {"ru ", '*'},  // current, two-letter padded
        {"us ", '^'}, {"uk ", '^'}, {"xxr", '^'}, {"yu ", '^'},               // discontinued
        {"zz ", 0},                                                            // never listed
    };
    for (const auto& [code, mark] : cases) EXPECT_EQ(markOf(place->Codes, code), mark) << "[" << code << "]";
    const std::vector<std::pair<std::string, char>> languages = {
        {"eng", '*'}, {"fre", '*'}, {"fao", '*'},  // current (ISO 639-2/B)
        {"far", '^'}, {"scr", '^'}, {"esk", '^'},  // discontinued, undated
        {"qqq", 0},
    };
    for (const auto& [code, mark] : languages) EXPECT_EQ(markOf(language->Codes, code), mark) << "[" << code << "]";
  }
  EXPECT_EQ(formats, 7);
}

}  // namespace
