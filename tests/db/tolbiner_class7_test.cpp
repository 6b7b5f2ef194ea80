// TolbinerClass7 without a database: defaults, the prefix, "TOLBIN.INI", the debugging log, the
// literal encoding and date texts.

#include <gtest/gtest.h>

#include <ctime>

#include "common/password.h"
#include "common/test_folder.h"
#include "db/tolbiner_class7.h"
#include "platform/clock.h"
#include "reader_test_support.h"

namespace {

using namespace dbtest;

// Each test gets its own SettingsFolder, through which TOLBIN.INI and the debugging logs are
// written and read back.
class ReaderObject : public ::testing::Test {
 protected:
  // The folder's path() gives the full file names handed to the reader, and read() returns a
  // file's whole text.
  SettingsFolder settings;
};

// A reader made while no TOLBIN.INI exists keeps its defaults: the login values read "NONE" and,
// with no prefix, TableName returns the bare table name.
TEST_F(ReaderObject, FreshReaderDefaults) {
  TolbinerClass7 reader;
  EXPECT_EQ(reader.DSN(), "NONE");
  EXPECT_EQ(reader.uID(), "NONE");
  EXPECT_EQ(reader.PWD(), "NONE");
  EXPECT_EQ(reader.TableNamePrefix(), "");
  EXPECT_EQ(reader.TableName("BIB_DATA"), "BIB_DATA");
  EXPECT_TRUE(reader.SettingsAreAutomatic());
  EXPECT_TRUE(reader.ItemBarcodeIsNumeric());
  EXPECT_TRUE(reader.BibHeadingIsTruncated());
  EXPECT_FALSE(reader.ItemSequenceNewItemsAtTop());
  EXPECT_FALSE(reader.DebuggingOn());
  // Without a reachable database the version query is absorbed.
  EXPECT_EQ(reader.VgerMajorVersion(), 2000);
  EXPECT_EQ(reader.VgerVersion(), "");
  // The expected text is a build macro rather than a literal, so the test follows the version it
  // is built with.
  EXPECT_EQ(reader.Version(), CORVEX_TEST_VERSION_TEXT);
}

// Tracing setTableNamePrefix: "X" gains a full stop, "" becomes ".", and "LIBDB." keeps its single
// stop; TableName then puts the stored prefix before the name.
TEST_F(ReaderObject, PrefixEndsInOneFullStop) {
  TolbinerClass7 reader;
  const std::pair<std::string, std::string> cases[] = {{"X", "X."}, {"", "."}, {"LIBDB.", "LIBDB."}};
  for (const auto& [given, stored] : cases) {
    reader.setTableNamePrefix(given);
    EXPECT_EQ(reader.TableNamePrefix(), stored) << given;
    EXPECT_EQ(reader.TableName("BIB_DATA"), stored + "BIB_DATA");
    EXPECT_EQ(reader.TableName("MFHD_MASTER"), stored + "MFHD_MASTER");
  }
  // An empty DSN is refused with error 380 from source "Tolbin", and the earlier value "NONE" is
  // kept.
  const auto e = raised([&] { reader.setDSN(""); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value for DSN property");
  EXPECT_EQ(reader.DSN(), "NONE");
}

TEST_F(ReaderObject, SettingsFileRoundTripsWithoutAClearPassword) {
  // Because `before` is built first, it shows that ReadSettings loads into an existing object,
  // while `after` shows loading during construction.
  TolbinerClass7 before;  // made while the file is absent: nothing loaded
  {
    TolbinerClass7 writer;
    writer.setDSN("LibraryDb");
    writer.setuID("reader");
    writer.setPWD("s3cret pass");
    writer.setTableNamePrefix("LIBDB");
    writer.setItemBarcodeIsNumeric(false);
    writer.setItemSequenceNewItemsAtTop(true);
    // The writer sits in its own scope, so it is gone before the file is read.
    writer.WriteSettings();
  }
  const std::string file = settings.read("TOLBIN.INI");
  // The file must not hold the password's text, yet reading it back restores "s3cret pass"
  // exactly.
  EXPECT_EQ(file.find("s3cret"), std::string::npos);
  EXPECT_NE(file.find("Version="), std::string::npos);

  before.ReadSettings();
  EXPECT_EQ(before.DSN(), "LibraryDb");
  EXPECT_EQ(before.uID(), "reader");
  EXPECT_EQ(before.PWD(), "s3cret pass");
  EXPECT_EQ(before.TableNamePrefix(), "LIBDB.");
  EXPECT_FALSE(before.ItemBarcodeIsNumeric());
  EXPECT_TRUE(before.ItemSequenceNewItemsAtTop());

  TolbinerClass7 after;  // automatic: the construction loads the file
  EXPECT_EQ(after.PWD(), "s3cret pass");
  EXPECT_EQ(after.TableNamePrefix(), "LIBDB.");
}

TEST_F(ReaderObject, ClearPasswordOfAnOlderFileStillReads) {
  // This file is written with Version=0.1.0 and a plain PWD, and that plain password is returned
  // as written.
  settings.write("TOLBIN.INI", "[General]\nVersion=0.1.0\nSettingsAreAutomatic=TRUE\n[Login]\nDSN=Db\nUID=u\nPWD=plain\n");
  TolbinerClass7 reader;
  EXPECT_EQ(reader.PWD(), "plain");
}

TEST_F(ReaderObject, SettingsAreAutomaticDecidesWhatLoads) {
  const std::string rest = "Version=0.1.0\nItemSequenceNewItemsAtTop=TRUE\n[Login]\nDSN=FileDb\nUID=u\nPWD=p\n";
  // With the exact text "FALSE" neither construction nor an explicit ReadSettings takes DSN from
  // the file, so it stays "NONE" and the flag stays false.
  settings.write("TOLBIN.INI", "[General]\nSettingsAreAutomatic=FALSE\n" + rest);
  {
    TolbinerClass7 reader;
    EXPECT_FALSE(reader.SettingsAreAutomatic());
    EXPECT_EQ(reader.DSN(), "NONE");
    reader.ReadSettings();
    EXPECT_EQ(reader.DSN(), "NONE");
    EXPECT_FALSE(reader.SettingsAreAutomatic());
  }
  // With lower-case "false" the flag still reads false, yet construction loads the rest: DSN
  // becomes "FileDb" and ItemSequenceNewItemsAtTop becomes true.
  settings.write("TOLBIN.INI", "[General]\nSettingsAreAutomatic=false\n" + rest);
  TolbinerClass7 reader;
  EXPECT_FALSE(reader.SettingsAreAutomatic());
  EXPECT_EQ(reader.DSN(), "FileDb");
  EXPECT_TRUE(reader.ItemSequenceNewItemsAtTop());
}

TEST_F(ReaderObject, DebuggingLogStartsWithItsHeader) {
  // The clock is fixed at local 2024-03-05 14:07:09, which fixes the header's timestamp; tm_mon 2
  // is March because months count from 0, and tm_isdst -1 lets mktime choose daylight saving.
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  const auto fixed = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  // Its destructor restores the real clock and tick counter even when the test ends early.
  struct RealClockAtTheEnd {  // also when an error or a failed assertion ends the test early
    ~RealClockAtTheEnd() {
      platform::setClock({});
      platform::setTickCounter({});
    }
  } realClockAtTheEnd;
  platform::setClock([fixed] { return fixed; });
  // The tick count 0xFFFFFFFF appears as "-1" after the time in the header, that is, as a signed
  // 32-bit value.
  platform::setTickCounter([] { return 0xFFFFFFFFu; });
  const std::string header =
      "************************************\r\nTolbiner initialized at 20240305 14:07:09 -1\r\n"
      "************************************\r\n\r\n";
  // Each of these texts turns debugging on, and the named log then holds only the header.
  for (std::string on : {"true", "1", "-1", "TRUE"}) {
    const std::string log = settings.path("log-" + on + ".txt");
    settings.write("TOLBIN.INI", "[General]\nDebuggingOn=" + on + "\nDebuggingFile=" + log + "\n");
    TolbinerClass7 reader;
    EXPECT_TRUE(reader.DebuggingOn()) << on;
    EXPECT_EQ(settings.read("log-" + on + ".txt"), header) << on;
  }
  for (std::string off : {"false", "0"}) {
    settings.write("TOLBIN.INI", "[General]\nDebuggingOn=" + off + "\n");
    EXPECT_FALSE(TolbinerClass7().DebuggingOn()) << off;
  }
  {
    // The default log lies in the temporary folder: the test's own here.
    const ScopedEnvironmentVariable temp("TMPDIR", settings.folder());
    settings.write("TOLBIN.INI", "[General]\nDebuggingOn=true\n");
    EXPECT_EQ(TolbinerClass7().DebuggingFile(), settings.path("ZeltDebug.txt"));
    EXPECT_EQ(settings.read("ZeltDebug.txt"), header);
  }
  // A log that cannot be created turns debugging off.
  settings.write("TOLBIN.INI", "[General]\nDebuggingOn=true\nDebuggingFile=" + settings.path("none/x.txt") + "\n");
  // The log's parent folder "none" does not exist, so the log cannot be created.
  EXPECT_FALSE(TolbinerClass7().DebuggingOn());
}

// A DebuggingOn value outside the accepted texts makes the constructor itself raise error 13 from
// "Tolbin".
TEST_F(ReaderObject, DebuggingOnThatIsNoTruthValueFailsConstruction) {
  settings.write("TOLBIN.INI", "[General]\nDebuggingOn=maybe\n");
  const auto e = raised([] { TolbinerClass7 reader; });
  EXPECT_EQ(e.number(), 13);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Type mismatch: DebuggingOn");
}

// Empty values are checked in this order: prefix, then UID, then PWD. Although uID is already
// empty, the first error names only the missing prefix.
TEST_F(ReaderObject, MissingConnectionValuesAreReportedPrefixFirst) {
  TolbinerClass7 reader;
  reader.setuID("");
  auto e = raised([&] { reader.VgerCharacterSet(); });
  EXPECT_EQ(e.number(), kBase + 0x425);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "No TableNamePrefix supplied");
  reader.setTableNamePrefix("LIBDB");
  e = raised([&] { reader.VgerCharacterSet(); });
  EXPECT_EQ(e.number(), kBase + 0x428);
  EXPECT_EQ(e.description(), "No UID supplied");
  reader.setuID("u");
  reader.setPWD("");
  e = raised([&] { reader.VgerCharacterSet(); });
  EXPECT_EQ(e.number(), kBase + 0x429);
  EXPECT_EQ(e.description(), "No PWD supplied");
}

// Text that is only ASCII passes through unchanged, doubled apostrophes included. Each run of
// complete UTF-8 sequences becomes HEXTORAW of its octets, joined with ||, and the quotes of the
// surrounding literal are split around it: 'café' becomes 'caf' || HEXTORAW('C3A9') || ''.
TEST(ReaderLiterals, EncodeSqlLiterals) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"SELECT A FROM T WHERE B = 'x''y' AND C = 'z'", "SELECT A FROM T WHERE B = 'x''y' AND C = 'z'"},
      {"'caf\xC3\xA9s'", "'caf' || HEXTORAW('C3A9') || 's'"},
      {"'caf\xC3\xA9'", "'caf' || HEXTORAW('C3A9') || ''"},
      {"WHERE N = 'M\xC3\xBCller'", "WHERE N = 'M' || HEXTORAW('C3BC') || 'ller'"},
      {"'\xC3\xA9\xE2\x82\xAC'", "'' || HEXTORAW('C3A9E282AC') || ''"},
      {"'&apos;'", "'&apos;'"},
      {"X = '&apos;\xC3\xA9'", "X = '&apos;' || HEXTORAW('C3A9') || ''"},
      {"\xC3\xA9 x", "HEXTORAW('C3A9') || ' x'"},
      // Octets that start no complete UTF-8 sequence stay one-octet characters (MARC-8 text).
      {"'\xE1" "a\xE8'", "'\xE1" "a\xE8'"},
      {"'\xC3'", "'\xC3'"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TolbinerClass7::EncodeSqlLiterals(in), out) << in;
}

// The ISO form, with a fraction or zone suffix dropped, and the M/D/YYYY form both give the same
// fields; a date alone gives midnight.
TEST(ReaderDates, DateTextsOfBothDrivers) {
  struct Case {
    std::string text;
    ReaderDate date;
  };
  const Case cases[] = {
      {"2024-03-05 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"2024-03-05 14:07:09.123456", {2024, 3, 5, 14, 7, 9}},
      {"2024-02-29", {2024, 2, 29, 0, 0, 0}},
      {"3/5/2024 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"2024-03-05 14:07:09+01", {2024, 3, 5, 14, 7, 9}},
  };
  for (const auto& c : cases) {
    const ReaderDate d = TolbinerClass7::DateTextToDate(c.text);
    EXPECT_EQ(std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second),
              std::tie(c.date.year, c.date.month, c.date.day, c.date.hour, c.date.minute, c.date.second))
        << c.text;
  }
  // Every unusable text raises the same error number and description: blank text, an impossible
  // day, month or hour, and a word.
  for (std::string bad : {"", "   ", "2023-02-29", "2024-13-01", "yesterday", "2024-03-05 25:00:00"}) {
    const auto e = raised([&] { TolbinerClass7::DateTextToDate(bad); });
    EXPECT_EQ(e.number(), kBase + 0x421) << bad;
    EXPECT_EQ(e.description(), "Date is empty and connot be converted");
  }
}

}  // namespace
