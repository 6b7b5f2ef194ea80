// Comparison forms computed on first use give what a computation at storage gives: the sample
// records loaded both ways, in each character-set path, order setting and scheme.
#include <gtest/gtest.h>

#include <vector>

#include "marc/utf8_marc_record_class.h"
#include "record_test_support.h"

namespace {

using marc_test::sampleRecords;

// Every form the record hands out, field by field and subfield by subfield.
std::string everyForm(Utf8MarcRecordClass& r) {
  std::string out;
  for (bool more = r.FldMoveFirst(true); more; more = r.FldMoveNext(true)) {
    out += r.FldTag() + "|" + r.FldOrderKey(r.FldTag(), r.FldInd(), r.FldText()) + "\n";
    for (bool sfd = r.SfdMoveFirst() && !r.SfdDeleted(); sfd; sfd = r.SfdMoveNext()) {
      // The first octet, read before the form is computed, is the form's.
      const int first = r.SfdNormFirstOctet();
      const std::string norm = r.SfdNorm();
      EXPECT_EQ(first, norm.empty() ? -1 : static_cast<unsigned char>(norm[0])) << r.FldTag() << " $" << r.SfdCode();
      out += " " + r.SfdCode() + "|" + norm + "|" + r.SfdNormNaco() + "|" + r.SfdSortingForm(true) + "\n";
    }
    // A find by text compares with the stored form.
    out += r.SfdFindFirst("a", "T") ? "found\n" : "none\n";
  }
  return out;
}

TEST(LazyComparisonForms, EqualTheFormsComputedAtStorage) {
  struct Path {
    const char* file;
    const char* in;
    const char* out;
  };
  const Path paths[] = {{"ansel-test-records.marc8.mrc", "M", "M"},
                        {"ansel-test-records.marc8.mrc", "M", "U"},
                        {"ansel-test-records.utf8.mrc", "U", "U"},
                        {"ansel-test-records.utf8.mrc", "U", "M"},
                        {"two-novels.mrc", "U", "U"},
                        {"one-novel.mrc", "U", "L"}};
  int compared = 0;
  for (const Path& p : paths) {
    for (const std::string& record : sampleRecords(p.file)) {
      for (const bool ignoreOrder : {false, true}) {
        for (const char* scheme : {"V", "P"}) {
          Utf8MarcRecordClass lazy;
          Utf8MarcRecordClass eager;
          Utf8MarcRecordClassTestAccess::SetEagerNormForms(eager, true);
          for (Utf8MarcRecordClass* r : {&lazy, &eager}) {
            r->setIgnoreSfdOrder(ignoreOrder);
            r->setTestFieldOrder(!ignoreOrder);
            r->setNormalizationScheme(scheme);
            r->setCharacterSetIn(p.in);
            r->setCharacterSetOut(p.out);
            r->setMarcRecordIn(record);
            // The forms keep the scheme of their storage.
            r->setNormalizationScheme(std::string(scheme) == "V" ? "P" : "V");
          }
          const std::string context = std::string(p.file) + " " + p.out + " " + scheme;
          EXPECT_EQ(everyForm(lazy), everyForm(eager)) << context;
          EXPECT_EQ(lazy.MarcRecordOut(), eager.MarcRecordOut()) << context;
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 4 * (8 + 8 + 8 + 8 + 2 + 1));
}

TEST(LazyComparisonForms, FormsOfEditedSubfieldsFollowTheirStorage) {
  Utf8MarcRecordClass lazy;
  Utf8MarcRecordClass eager;
  Utf8MarcRecordClassTestAccess::SetEagerNormForms(eager, true);
  for (Utf8MarcRecordClass* r : {&lazy, &eager}) {
    r->NewRecord("a", "m");
    r->FldAdd("245", "14", "\x1F" "aThe title, with comma :\x1F" "bsub  ", false);
    r->setNormalizationScheme("P");
    r->SfdAdd("c", "  Author, A.  ");
    r->FldAdd("100", "1 ", "\x1F" "aName, Given,\x1F" "d1900-", false);
    r->setCharacterSetOut("U");
    r->FldAdd("650", " 0", "\x1F" "aCaf\xC3\xA9s\x1F" "xHistory.", false);
    // The schemes differ on a delimiter inside a UTF-8 text.
    r->setNormalizationScheme("P");
    r->SfdAdd("z", "one\x1Ftwo");
    r->FldAdd("005", "", "x\x1Fy", false);
    r->SfdAdd("", "x\x1Fz");
    r->setNormalizationScheme("V");
    r->FldAdd("001", "", "ocm123", false);
  }
  EXPECT_EQ(everyForm(lazy), everyForm(eager));
}

}  // namespace
