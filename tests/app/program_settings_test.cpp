#include "app/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/password.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/ui.h"
#include "settings_folder_test.h"

namespace {

const std::string kP(kDefaultSettingsFile);
const std::string kK(kDefaultConnectionFile);

class ProgramSettingsTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    previousSink_ = platform::setMessageSink(&sink_);
  }
  void TearDown() override {
    platform::setMessageSink(previousSink_);
    SettingsFolderTest::TearDown();
  }

  // A settings folder of its own for one case of a table.
  void useFolder(const std::string& name) {
    const auto sub = folder_ / name;
    std::filesystem::create_directories(sub);
    ::setenv("CORVEX_SETTINGS_DIR", sub.c_str(), 1);
    platform::profile::clearCache();
  }

  ProgramSettings read() {
    ProgramSettings s;
    s.settingsFileName = kP;
    Utf8MarcRecordClass record;
    TamberCommonRoutines::ReadSettings(s, record);
    return s;
  }

  platform::RecordingMessageSink sink_;
  platform::MessageSink* previousSink_ = nullptr;
};

void expectSame(const ProgramSettings& a, const ProgramSettings& e, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(a.readUserId, e.readUserId);
  EXPECT_EQ(a.readPassword, e.readPassword);
  EXPECT_EQ(a.dataSourceName, e.dataSourceName);
  EXPECT_EQ(a.tableNamePrefix, e.tableNamePrefix);
  EXPECT_EQ(a.voyagerFolder, e.voyagerFolder);
  EXPECT_EQ(a.owningLibraryString, e.owningLibraryString);
  EXPECT_EQ(a.nucCode, e.nucCode);
  EXPECT_EQ(a.validationFolder, e.validationFolder);
  EXPECT_EQ(a.happeningLocation, e.happeningLocation);
  EXPECT_EQ(a.allOwningLibraries, e.allOwningLibraries);
  EXPECT_EQ(a.reportsFolder, e.reportsFolder);
  EXPECT_EQ(a.writeUserId, e.writeUserId);
  EXPECT_EQ(a.writePassword, e.writePassword);
  EXPECT_EQ(a.fileName, e.fileName);
  EXPECT_EQ(a.recordType, e.recordType);
}

TEST_F(ProgramSettingsTest, StartUpReadingFallsBackToTheDefaultConnectionFile) {
  const std::string pw = Password::Scramble("p-secret");
  const std::string kw = Password::Scramble("k-secret");
  struct Case {
    std::string name;
    std::string p;  // program file text; "-" for no file
    std::string k;  // default-connection file text; "-" for no file
    ProgramSettings expected;
  };
  ProgramSettings none;
  none.owningLibraryString = "  ";
  none.allOwningLibraries = true;
  none.recordType = 1;
  auto with = [&none](auto change) {
    ProgramSettings s = none;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"both absent", "-", "-", none},
      {"read password only with its user", "[Read]\nPWD=" + pw + "\n", "[Read]\nUID=kuser\nPWD=" + kw + "\n",
       with([](ProgramSettings& s) { s.readUserId = "kuser", s.readPassword = "k-secret"; })},
      {"read password never without a user", "[Read]\nPWD=" + pw + "\n", "[Read]\nPWD=" + kw + "\n", none},
      {"program read user", "[Read]\nUID=puser\nPWD=" + pw + "\n", "[Read]\nUID=kuser\nPWD=" + kw + "\n",
       with([](ProgramSettings& s) { s.readUserId = "puser", s.readPassword = "p-secret"; })},
      {"connection from K as a whole", "[Connection]\nTNP=PTNP.\nVoyagerPath=c:\\p\\\n",
       "[Connection]\nDSN=KDSN\nTNP=KTNP.\n",
       with([](ProgramSettings& s) { s.dataSourceName = "KDSN", s.tableNamePrefix = "KTNP."; })},
      {"connection from P", "[Connection]\nDSN=PDSN\nTNP=PTNP.\n", "[Connection]\nDSN=KDSN\nVoyagerPath=c:\\k\\\n",
       with([](ProgramSettings& s) { s.dataSourceName = "PDSN", s.tableNamePrefix = "PTNP."; })},
      {"write pair from K even an empty password", "[Write]\nPWD=" + pw + "\n", "[Write]\nUID=kcat\n",
       with([](ProgramSettings& s) { s.writeUserId = "kcat"; })},
      {"write pair from P", "[Write]\nUID=pcat\nPWD=" + pw + "\n", "[Write]\nUID=kcat\nPWD=" + kw + "\n",
       with([](ProgramSettings& s) { s.writeUserId = "pcat", s.writePassword = "p-secret"; })},
      {"owning libraries", "[Miscellaneous]\nOwningLibraryString=3 7\n", "[Miscellaneous]\nOwningLibraryString=9\n",
       with([](ProgramSettings& s) { s.owningLibraryString = " 3 7 "; })},
      {"owning libraries from K", "-", "[Miscellaneous]\nOwningLibraryString=9\n",
       with([](ProgramSettings& s) { s.owningLibraryString = " 9 "; })},
      {"happening 0", "[Miscellaneous]\nHappening=0\n", "[Miscellaneous]\nHappening=12\n",
       with([](ProgramSettings& s) { s.happeningLocation = 12; })},
      {"happening abc", "[Miscellaneous]\nHappening=abc\n", "[Miscellaneous]\nHappening=12\n",
       with([](ProgramSettings& s) { s.happeningLocation = 12; })},
      {"happening from P", "[Miscellaneous]\nHappening=15x\n", "[Miscellaneous]\nHappening=12\n",
       with([](ProgramSettings& s) { s.happeningLocation = 15; })},
      {"not all owning", "[Miscellaneous]\nBooleansDefaultTrue=FTTTTTTTTT\n", "-",
       with([](ProgramSettings& s) { s.allOwningLibraries = false; })},
      {"not all owning from K", "-", "[Miscellaneous]\nBooleansDefaultTrue=F\n",
       with([](ProgramSettings& s) { s.allOwningLibraries = false; })},
      {"all owning by Y", "[Miscellaneous]\nBooleansDefaultTrue=y\n", "[Miscellaneous]\nBooleansDefaultTrue=F\n",
       none},
      {"site values", "[Folders]\nFolderForReports=c:\\r\\\n[Miscellaneous]\nNucCode=ABC\nValidationPath=c:\\v\\\n",
       "[Folders]\nFolderForReports=c:\\kr\\\n[Miscellaneous]\nNucCode=KKK\nValidationPath=c:\\kv\\\n",
       with([](ProgramSettings& s) {
         s.reportsFolder = "c:\\r\\", s.nucCode = "ABC", s.validationFolder = "c:\\v\\";
       })},
      {"site values from K, never the NUC code", "-",
       "[Folders]\nFolderForReports=c:\\kr\\\n[Miscellaneous]\nNucCode=KKK\nValidationPath=c:\\kv\\\n",
       with([](ProgramSettings& s) { s.reportsFolder = "c:\\kr\\", s.validationFolder = "c:\\kv\\"; })},
      {"file and record type", "[File]\nName=ids.txt\nType=2\n", "[File]\nName=k.txt\nType=0\n",
       with([](ProgramSettings& s) { s.fileName = "ids.txt", s.recordType = 2; })},
      {"record type without digits", "[File]\nType=x\n", "-",
       with([](ProgramSettings& s) { s.recordType = 0; })},
  };
  int n = 0;
  for (const auto& c : cases) {
    useFolder("case" + std::to_string(++n));
    if (c.p != "-") writeFile("case" + std::to_string(n) + "/" + kP, c.p);
    if (c.k != "-") writeFile("case" + std::to_string(n) + "/" + kK, c.k);
    expectSame(read(), c.expected, c.name);
  }
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(ProgramSettingsTest, LongPasswordsComeBackThroughTheWriterIntact) {
  ProgramSettings s;
  s.readUserId = "reader";
  s.readPassword = "Forty characters of password, 1234567890";
  s.writeUserId = "cat1";
  s.writePassword = "a" + std::string(38, '\xE9') + "z";
  s.dataSourceName = "Library";
  s.tableNamePrefix = "LIBDB.";
  s.allOwningLibraries = false;
  s.owningLibraryString = " 3 7 ";
  s.happeningLocation = 42;
  ASSERT_EQ(s.readPassword.size(), 40u);
  ASSERT_TRUE(TamberCommonRoutines::WriteOptionKeys(s, kP));

  const ProgramSettings back = read();
  EXPECT_EQ(back.readPassword, s.readPassword);
  EXPECT_EQ(back.writePassword, s.writePassword);
  EXPECT_EQ(back.owningLibraryString, " 3 7 ");
  EXPECT_EQ(back.happeningLocation, 42);
  EXPECT_FALSE(back.allOwningLibraries);
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(ProgramSettingsTest, AnUnreadableStoredPasswordWarnsWithItsKeyAndStartUpGoesOn) {
  const std::string bad = "1 2 3 4 60 6 7 8 9 10 11";
  writeFile(kP, "[Read]\nUID=reader\nPWD=" + bad + "\n[Write]\nUID=cat1\nPWD=letmein\n[File]\nType=2\n");
  const ProgramSettings s = read();
  EXPECT_EQ(s.readPassword, bad);
  EXPECT_EQ(s.writePassword, "letmein");
  EXPECT_EQ(s.recordType, 2);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_NE(sink_.messages[0].text.find("[Read] PWD"), std::string::npos);
  EXPECT_EQ(sink_.messages[0].text.find(bad), std::string::npos);
}

TEST_F(ProgramSettingsTest, WriterPutsTheThirteenKeysInOrderWithoutClearPasswords) {
  ProgramSettings s;
  s.readUserId = "reader";
  s.readPassword = "readpass";
  s.dataSourceName = "Library";
  s.tableNamePrefix = "LIBDB.";
  s.voyagerFolder = "c:\\voyager\\";
  s.reportsFolder = "c:\\";
  s.owningLibraryString = " 3 7 ";
  s.allOwningLibraries = true;
  s.happeningLocation = 0;
  s.validationFolder = "";
  s.nucCode = "ABC";
  s.writeUserId = "cat1";
  s.writePassword = "writepass";
  ASSERT_TRUE(TamberCommonRoutines::WriteOptionKeys(s, path("options.ini")));
  const std::string text = readFile("options.ini");
  const std::string expected = "[Read]\r\nUID=reader\r\nPWD=" + std::string("*") +
                               "\r\n[Connection]\r\nDSN=Library\r\nTNP=LIBDB.\r\nVoyagerPath=c:\\voyager\\\r\n"
                               "[Folders]\r\nFolderForReports=c:\\\r\n[Miscellaneous]\r\nOwningLibraryString=3 7\r\n"
                               "BooleansDefaultTrue=TTTTTTTTTT\r\nHappening=0\r\nValidationPath=\r\nNucCode=ABC\r\n"
                               "[Write]\r\nUID=cat1\r\nPWD=*\r\n";
  // Compare with the two stored passwords masked.
  std::string masked;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t eol = text.find("\r\n", i);
    std::string line = text.substr(i, eol - i);
    if (line.rfind("PWD=", 0) == 0) {
      EXPECT_NE(Password::Unscramble(line.substr(4)), line.substr(4));
      line = "PWD=*";
    }
    masked += line + "\r\n";
    i = eol + 2;
  }
  EXPECT_EQ(masked, expected);
  EXPECT_EQ(text.find("readpass"), std::string::npos);
  EXPECT_EQ(text.find("writepass"), std::string::npos);

  s.allOwningLibraries = false;
  ASSERT_TRUE(TamberCommonRoutines::WriteOptionKeys(s, path("options.ini")));
  EXPECT_NE(readFile("options.ini").find("BooleansDefaultTrue=FTTTTTTTTT\r\n"), std::string::npos);
}

TEST_F(ProgramSettingsTest, WriterReportsAFileItCannotWrite) {
  writeFile("plain", "not a folder");
  ProgramSettings s;
  s.readUserId = "reader";
  EXPECT_FALSE(TamberCommonRoutines::WriteOptionKeys(s, path("plain/options.ini")));
}

}  // namespace
