/*
 * Tests the INI reader and writer against files in a fresh temporary folder. They cover reads with
 * length limits and defaults, and key and section listing in file order. They also cover writes
 * that keep line ends and a byte order mark, refusal of line breaks, high bytes and the write
 * status log. Further tests check re-reading after a file changes and bare names resolved in the
 * settings folder. IniTest writes one Settings.ini with mixed line ends before each test, and most
 * tests read or change that file.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "common/ini.h"
#include "platform/error.h"
#include "platform/events.h"
#include "test_folder.h"

namespace {

class IniTest : public TempFolderTest {
 protected:
  std::string file;
  void SetUp() override {
    TempFolderTest::SetUp();
    // [Read] uses CRLF ends and [Order] uses LF ends, while [Empty] has no lines. dup and DUP
    // differ only in case, so the first one wins on read and in the key list.
    file = writeFile("Settings.ini",
                     "; leading comment\r\n"
                     "[Read]\r\n"
                     "Long = 123456789012\r\n"
                     "Empty=\r\n"
                     "Marker=NO9!9!9!9NE\r\n"
                     "Quoted=\"  spaced  \"\r\n"
                     "dup=first\r\n"
                     "DUP=second\r\n"
                     "\r\n"
                     "[Order]\n"
                     "zeta=1\n"
                     "245 = x\n"
                     "; comment\n"
                     "   lone line   \n"
                     "alpha=2\n"
                     "[Empty]\n");
  }
};

TEST_F(IniTest, ReadKeyCutsToMaxLengthMinusOne) {
  // The limit counts one place for a terminator, so 10 yields 9 of the 12 digits. A default longer
  // than the limit is cut the same way.
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 10), "123456789");
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 20), "123456789012");
  EXPECT_EQ(Ini::ReadIniKey(file, "read", "LONG", "", 20), "123456789012");  // names ignore case
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Missing", "abcdefghijkl", 10), "abcdefghi");
  EXPECT_EQ(Ini::ReadIniKey(file, "NoSection", "Long", "dflt", 10), "dflt");
  EXPECT_EQ(Ini::ReadIniKey(path("nofile.ini"), "Read", "Long", "dflt", 10), "dflt");
  // A key that is present with no value reads as empty, not as the default.
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Empty", "dflt", 10), "");
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Quoted", "", 20), "  spaced  ");
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "dup", "", 20), "first");
}

TEST_F(IniTest, ReadKeyOrEmptyTreatsTheMarkerAsMissing) {
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty(file, "Read", "Missing", 20), "");
  // The marker value reads as if the key were absent.
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty(file, "Read", "Marker", 20), "");
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty(file, "Read", "Empty", 20), "");
  EXPECT_EQ(Ini::ReadIniKeyOrEmpty(file, "Read", "Long", 20), "123456789012");
}

TEST_F(IniTest, ReadKeyYieldsOnce) {
  int pumps = 0;
  // The hook counts event pumps during one read. The previous hook is put back afterwards so later
  // tests see no change.
  auto previous = platform::setEventHook([&] { ++pumps; });
  Ini::ReadIniKey(file, "Read", "Long", "", 20);
  platform::setEventHook(previous);
  EXPECT_EQ(pumps, 1);
}

TEST_F(IniTest, ListKeysAndReadSectionKeepFileOrder) {
  EXPECT_EQ(Ini::ListIniKeys(file, "Order", "\t"), "zeta\t245\talpha");
  // A section read keeps every non-comment line, trimmed, including the lone line with no '='. The
  // key list skips that line and lists '245 = x' as '245'.
  EXPECT_EQ(Ini::ReadIniSection(file, "Order", "\t"), "zeta=1\t245 = x\tlone line\talpha=2");
  EXPECT_EQ(Ini::ListIniKeys(file, "Read", ","), "Long,Empty,Marker,Quoted,dup");
  for (const char* section : {"Empty", "Missing"}) {
    EXPECT_EQ(Ini::ListIniKeys(file, section, "\t"), "") << section;
    EXPECT_EQ(Ini::ReadIniSection(file, section, "\t"), "") << section;
  }
  const std::string nul(1, '\0');
  // A NUL separator makes both calls return empty rather than a joined list.
  EXPECT_EQ(Ini::ListIniKeys(file, "Order", nul), "");
  EXPECT_EQ(Ini::ReadIniSection(file, "Order", nul), "");
}

TEST_F(IniTest, WriteCreatesReplacesAndAppends) {
  const std::string fresh = path("New.ini");
  Ini::WriteIniKey(fresh, "Alpha", "one", "1");
  Ini::WriteIniKey(fresh, "Beta", "two", "2");
  // Section and key names match without regard to case, so 'three' joins [Alpha]. 'ONE' replaces
  // 'one=1' in place and takes the new spelling, and a new file gets CRLF ends.
  Ini::WriteIniKey(fresh, "alpha", "three", "3");
  Ini::WriteIniKey(fresh, "Alpha", "ONE", "uno");
  EXPECT_EQ(readFile("New.ini"), "[Alpha]\r\nONE=uno\r\nthree=3\r\n[Beta]\r\ntwo=2\r\n");
  EXPECT_EQ(Ini::ReadIniKey(fresh, "Alpha", "one", "", 20), "uno");
}

TEST_F(IniTest, WriteKeepsTheFilesLineEnds) {
  const std::string lf = writeFile("Lf.ini", "[File]\nSourceType=1\nName=a.mrc\n[Booleans]\nDefaultTrue=TTTTTTTTTT\n");
  Ini::WriteIniKey(lf, "File", "SourceType", "2");
  // A missing section is appended at the end of the file, using the LF ends the file already has.
  Ini::WriteIniKey(lf, "Criteria", "Field035", "x");
  EXPECT_EQ(readFile("Lf.ini"),
            "[File]\nSourceType=2\nName=a.mrc\n[Booleans]\nDefaultTrue=TTTTTTTTTT\n[Criteria]\nField035=x\n");
  const std::string crlf = writeFile("Crlf.ini", "[File]\r\nSourceType=1\r\n");
  Ini::WriteIniKey(crlf, "File", "Name", "b.mrc");
  EXPECT_EQ(readFile("Crlf.ini"), "[File]\r\nSourceType=1\r\nName=b.mrc\r\n");
}

TEST_F(IniTest, AByteOrderMarkIsPassedOverAndKept) {
  const std::string marked = writeFile("Marked.ini", "\xEF\xBB\xBF[Connection]\r\nDSN=library\r\n[File]\r\nName=a\r\n");
  EXPECT_EQ(Ini::ReadIniKey(marked, "Connection", "DSN", "", 20), "library");
  EXPECT_EQ(Ini::ListIniKeys(marked, "Connection", ","), "DSN");
  // A write finds the first section and keeps the mark.
  Ini::WriteIniKey(marked, "Connection", "DSN", "other");
  EXPECT_EQ(readFile("Marked.ini"), "\xEF\xBB\xBF[Connection]\r\nDSN=other\r\n[File]\r\nName=a\r\n");
  EXPECT_EQ(Ini::ReadIniKey(marked, "Connection", "DSN", "", 20), "other");
}

TEST_F(IniTest, ALineBreakIsRefusedAndTheFileLeftAlone) {
  const std::string before = readFile("Settings.ini");
  // Each value holds CR, LF or both. Each must raise error 5 with a description naming the section
  // and key.
  for (const char* value : {"a\r\n[Evil]\r\nx=1", "a\nb", "a\rb"}) {
    SCOPED_TRACE(value);
    try {
      Ini::WriteIniKey(file, "Criteria", "Field035", value);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 5);
      EXPECT_NE(e.description().find("[Criteria] Field035"), std::string::npos) << e.description();
    }
  }
  EXPECT_THROW(Ini::WriteIniKey(file, "Criteria\n[X]", "Field035", "v"), platform::Error);
  EXPECT_THROW(Ini::WriteIniKey(file, "Criteria", "K\r\nL", "v"), platform::Error);
  // The refused writes, including a section or key name with a line break, must leave the file
  // byte for byte as before.
  EXPECT_EQ(readFile("Settings.ini"), before);
  EXPECT_EQ(Ini::ReadIniKey(file, "Evil", "x", "none", 20), "none");
}

TEST_F(IniTest, HighOctetsSurviveAWriteAndARead) {
  std::string value;
  for (int b = 0x80; b <= 0xFF; ++b) value += static_cast<char>(b);
  Ini::WriteIniKey(file, "Read", "High", value);
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "High", "", 200), value);
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 20), "123456789012");  // others untouched
}

TEST_F(IniTest, WriteLogsItsStatus) {
  std::ostringstream log;
  Ini::WriteIniKey(file, "Read", "K", "v", &log);
  // The log lists the file, the section and key=value, then the write's result. The result is 1
  // here and 0 when the folder does not exist.
  EXPECT_EQ(log.str(), "File: " + file + "\r\n   [Read]\r\n   K=v\r\n   Returns:  1\r\n");
  std::ostringstream failed;
  Ini::WriteIniKey(path("no/such/folder/x.ini"), "S", "K", "v", &failed);
  EXPECT_NE(failed.str().find("   Returns:  0\r\n"), std::string::npos);
}

TEST_F(IniTest, AFileChangedBehindTheCacheIsReadAfresh) {
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 20), "123456789012");
  // Same size, new content: only the modification time tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string text = readFile("Settings.ini");
  text.replace(text.find("123456789012"), 12, "abcdefghijkl");
  writeFile("Settings.ini", text);
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 20), "abcdefghijkl");
  // A rewrite to a smaller file is noticed as well.
  writeFile("Settings.ini", "[Read]\nLong=x\n");
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Long", "", 20), "x");
}

TEST_F(IniTest, BareNamesResolveInTheSettingsFolderWithoutRegardToCase) {
  const ScopedSettingsFolder settingsFolder(folder_);
  EXPECT_EQ(Ini::ReadIniKey("SETTINGS.INI", "Read", "Long", "", 20), "123456789012");
  // Writing under another case updates the existing Settings.ini instead of creating a second
  // file.
  Ini::WriteIniKey("settings.ini", "Read", "Added", "yes");
  EXPECT_EQ(Ini::ReadIniKey(file, "Read", "Added", "", 20), "yes");
  EXPECT_FALSE(std::filesystem::exists(path("settings.ini")));
}

TEST(IniKeyLine, RecognisesKeyLines) {
  struct Case {
    const char* line;
    bool result;
    std::int16_t position;
  };
  const Case cases[] = {
      {"Key=1", true, 4},   {"key", false, 0},   {";x=1", false, 77}, {"=x", false, 77},
      {"\xC3\xA9=1", false, 77}, {"_a=b", true, 3}, {"|x=", true, 3}, {"9 = 9", true, 3},
      {"", false, 0},       {"#a=1", false, 77}, {"[s]=", false, 77}, {" a=1", false, 77},
  };
  for (const auto& c : cases) {
    // Starting at 77 shows whether the call wrote the position. A bad first character leaves 77,
    // and a line without '=' sets 0. A key line gets the 1-based place of '=', so 'Key=1' gives 4
    // and '9 = 9' gives 3.
    std::int16_t p = 77;
    EXPECT_EQ(Ini::IsIniKeyLine(c.line, p), c.result) << c.line;
    EXPECT_EQ(p, c.position) << c.line;
  }
}

}  // namespace
