// TolbinerClass7: the connection values check, the lazy connection, the database version and
// the character-set test.

#include "db/tolbiner_class7.h"
#include "db/tolbiner_class7_internal.h"
#include "db/tolbiner_dll_class6.h"
#include "db/tolbiner_dll_errors.h"
#include "common/utli_misc_non_utf8.h"
#include "marc/utf8_marc_record_class.h"
#include "platform/error.h"
#include "platform/runtime.h"

using tolbiner_internal::DateTimeStamp;
using tolbiner_internal::TickText;
using tolbiner_internal::TrueFalse;

namespace {

// The value of the digits the piece begins with; 0 when there are none.
std::int32_t leadingValue(std::string_view piece) {
  // Accumulates the leading digits and stops at the first non-digit. Digits stop counting once the
  // value reaches 100000, so a long run cannot overflow: "1234567" gives 123456, and "12a" gives
  // 12.
  std::int32_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') break;
    if (value < 100000) value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

namespace tolbiner_internal {

// Only the text before the first '.' counts; with no '.' the whole text is used. A value from 96
// to 1999 gets 1900 added, so "98.1" gives 1998, while "2005.1" stays 2005. Anything above
// INT16_MAX gives 0.
std::int16_t MajorVersion(std::string_view text) {
  std::int32_t major = leadingValue(text.substr(0, text.find('.')));
  if (major >= 96 && major <= 1999) major += 1900;
  return major > INT16_MAX ? 0 : static_cast<std::int16_t>(major);
}

bool IsAllDigits(std::string_view text) {
  // Empty text is not a number.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace tolbiner_internal

void TolbinerClass7::TestConnectionData() {
  // Once all four values have passed, later calls return at once. The checks run in a fixed order
  // and raise on the first empty value, so the flag is set only when all four are present.
  if (connectionValuesPresent_) return;
  if (tableNamePrefix_.empty()) raise(platform::comErrorNumber(1061), "No TableNamePrefix supplied");
  if (dsn_.empty()) raise(platform::comErrorNumber(1063), "No DSN supplied");
  if (uid_.empty()) raise(platform::comErrorNumber(1064), "No UID supplied");
  if (pwd_.empty()) raise(platform::comErrorNumber(1065), "No PWD supplied");
  connectionValuesPresent_ = true;
}

void TolbinerClass7::MyCheckVoyagerConnection() {
  // With debugging on, the layer traces to the debugging file name plus "file2.txt".
  if (debuggingOn_) {
    Trace("MCVC about to TolbinerDll.ConnectToVoyager");
    layer().setTraceOn(true);
    layer().setTraceFileName(debuggingFile_ + "file2.txt");
  }
  layer().ConnectToVoyager();
  Trace("MCVC about to MyGetVgerVersion");
  // Does real work only on the first call per object; after that it only traces (see
  // versionRead_).
  MyGetVgerVersion();
}

// Reads column 1 of the first row for the module into versionText_, trimmed. Returns false on any
// platform error except a cancelled call, which is rethrown. The module text is pasted into the
// statement, and the callers here pass only fixed words.
bool TolbinerClass7::ReadVersionRow(const std::string& module) {
  TolbinerDllClass6& l = layer();
  try {
    Trace("About to Execute version SQL with " + tolbin_dll::handleText(l.RetrieveStatement()));
    l.MyExecuteSQL("SELECT VERSION FROM " + tableNamePrefix_ + "VERSIONS WHERE MODULE = '" + module + "'",
                   l.RetrieveStatement(), false);
    Trace("About to ReadNextRow");
    l.RealNextRow(l.RetrieveStatement());
    Trace("About to query CurrentRow");
    versionText_ = platform::Trim(l.CurrentRow(1));
    return true;
  } catch (const platform::Error& e) {
    if (tolbiner_internal::IsCancelledCall(e)) throw;
    Trace("MyGetVgerVersion error exit #2");
    return false;
  }
}

void TolbinerClass7::MyGetVgerVersion() {
  Trace("MyGetVgerVersion entry with " + TrueFalse(versionRead_));
  if (!versionRead_) {
    TolbinerDllClass6& l = layer();
    bool savedRetrieval = false;
    try {
      Trace("About to ConnectToVoyager (again?)");
      l.ConnectToVoyager();
      // The flag is set as soon as the connection succeeds, before any row is read. A failed
      // version read is therefore not tried again, and the nested call made by the character-set
      // test returns at once instead of recursing.
      versionRead_ = true;
      savedRetrieval = l.IsRetrieval();
      l.setIsRetrieval(true);
      Trace("About to PushResultSet");
      l.PushResultSet();
    } catch (const platform::Error&) {
      Trace("MyGetVgerVersion error exit #1");
      // A failed connect or push ends the call silently; versionRead_ stays false only if the
      // connect itself failed.
      return;
    }
    // The rows arrive in set 0, never in the caller's set.
    l.setResultSet(0);
    // "CAT" is tried only when the "DATABASE" row cannot be read.
    const bool read = ReadVersionRow("DATABASE") || ReadVersionRow("CAT");
    if (read) vgerMajorVersion_ = tolbiner_internal::MajorVersion(versionText_);
    Trace("About to PopResultSet");
    // The set and the retrieval flag are restored before the character-set test, which pushes its
    // own set.
    l.PopResultSet();
    l.setIsRetrieval(savedRetrieval);
    // Without a version the character-set test is skipped and the normal-exit trace is not
    // written.
    if (!read) return;
    if (!characterSetTested_) {
      Trace("About to TestDatabaseForUnicode");
      TestDatabaseForUnicode();
    }
  }
  Trace("MyGetVgerVersion normal exit");
}

void TolbinerClass7::TestDatabaseForUnicode() {
  Trace("TDFU entry at " + DateTimeStamp() + " " + TickText());
  Trace("Tested? " + TrueFalse(characterSetTested_) + " testing already? " + TrueFalse(characterSetTestUnderWay_));
  // The under-way flag stops re-entry: setCharacterSetIn(VgerCharacterSet()) below calls back here
  // before characterSetTested_ is set.
  if (characterSetTested_ || characterSetTestUnderWay_) return;
  characterSetTestUnderWay_ = true;
  // Tells the catch block whether a pushed set must be popped.
  bool pushed = false;
  try {
    Trace("About to TestConnectionData");
    TestConnectionData();
    Trace("About to CheckConnection");
    CheckConnection();
    Trace("About to TolbinerDll.PushResultSet");
    TolbinerDllClass6& l = layer();
    l.PushResultSet();
    pushed = true;
    Trace("About to MyCheckVoyagerConnection");
    MyCheckVoyagerConnection();
    l.setIsRetrieval(true);
    l.setResultSet(0);

    std::string segment;
    std::string dataTable, where, id;
    // The first record ID of a master table; the trace lines name the steps as the log shows them.
    auto readFirstId = [&](const std::string& column, const std::string& table, const char* const lines[4]) {
      Trace(lines[0]);
      l.MyExecuteSQL("SELECT " + column + " FROM " + tableNamePrefix_ + table, l.RetrieveStatement(), false);
      Trace(lines[1]);
      l.setResultSetColumns(1);
      Trace(lines[2]);
      l.RealNextRow(l.RetrieveStatement());
      Trace(lines[3]);
      id = l.CurrentRow(1);
      Trace("Row: >" + id + "<");
    };
    const char* const holdingsLines[4] = {"Submitting holdings SQL", "Setting holdings columns", "Getting next row",
                                          "Copying next row"};
    // Holdings come first, then authorities, then bibliographic records. The first kind that
    // yields an ID supplies the sample record.
    readFirstId("MFHD_ID", "MFHD_MASTER", holdingsLines);
    // An empty column 1 is taken as no row.
    if (!id.empty()) {
      dataTable = "MFHD_DATA";
      where = " WHERE MFHD_ID = ";
    } else {
      const char* const authorityLines[4] = {"Submitting authority SQL", "Setting columns", "Getting next row",
                                             "Copying next row"};
      readFirstId("AUTH_ID", "AUTH_MASTER", authorityLines);
      if (!id.empty()) {
        dataTable = "AUTH_DATA";
        where = " WHERE AUTH_ID = ";
      }
    }
    // The segment is read in hexadecimal, as every driver hands a binary column over as text.
    auto readSegment = [&](const char* lines[4]) {
      Trace(lines[0]);
      // ORDER BY SEQNUM and a single RealNextRow give the lowest-numbered segment, which starts
      // with the record leader.
      l.MyExecuteSQL("SELECT RAWTOHEX(RECORD_SEGMENT), SEQNUM FROM " + tableNamePrefix_ + dataTable + where + id +
                         " ORDER BY SEQNUM",
                     l.RetrieveStatement(), false);
      Trace("Setting columns");
      l.setResultSetColumns(2);
      Trace(lines[1]);
      l.RealNextRow(l.RetrieveStatement());
      Trace(lines[2]);
      segment = UtliMiscNonUtf8::HexToString(l.CurrentRow(1));
    };
    if (!dataTable.empty()) {
      const char* lines[4] = {"Retrieving first segment", "RealNextRow", "Getting text", nullptr};
      readSegment(lines);
      Trace("String: >" + segment.substr(0, 24) + "<");
    } else {
      const char* const bibLines[4] = {"Submitting bib SQL", "Setting columns", "Real next row", "Copying current row"};
      readFirstId("BIB_ID", "BIB_MASTER", bibLines);
      if (!id.empty()) {
        dataTable = "BIB_DATA";
        where = " WHERE BIB_ID = ";
        const char* lines[4] = {"Retrieving holdings segment", "Real next row", "Getting string", nullptr};
        readSegment(lines);
        Trace("String: >" + segment.substr(0, 24));
      } else {
        // With no records of any kind, 24 blanks make position 9 a blank, so the database counts
        // as not Unicode.
        segment.assign(24, ' ');
      }
    }
    // Leader position 9 is the MARC 21 character coding scheme, where 'a' marks UCS/Unicode. A
    // segment shorter than 10 characters counts as not Unicode.
    databaseIsUnicode_ = segment.size() >= 10 && segment[9] == 'a';

    Trace("Forcing MyMarcRecord1.CharacterSetIn");
    // VgerCharacterSet sees the under-way flag, skips the test and returns "U" or "V" from the
    // databaseIsUnicode_ just computed.
    record().setCharacterSetIn(VgerCharacterSet());
    Trace("Forcing MyMarcRecord1.CharacterSetOut");
    record().setCharacterSetOut(VgerCharacterSet());
    Trace("Forcing MyMarcRecord1.NormalizationScheme");
    record().setNormalizationScheme("V");

    characterSetTested_ = true;
    Trace("About to TolbinerDll.PopResultSet");
    // pushed is cleared before the pop, so an error thrown by PopResultSet does not pop a second
    // time in the catch.
    pushed = false;
    l.PopResultSet();
    l.setIsRetrieval(false);
    characterSetTestUnderWay_ = false;
    Trace("Leaving TDFU at " + DateTimeStamp());
  } catch (...) {
    // Clearing the flag lets a later call run the test again. The pop goes through layer_ and
    // happens only when layer_ is set.
    characterSetTestUnderWay_ = false;
    if (pushed && layer_) {
      layer_->PopResultSet();
      layer_->setIsRetrieval(false);
    }
    throw;
  }
}

std::string TolbinerClass7::VgerVersion() {
  // Reads the version on the first call only; later calls return the stored text.
  MyGetVgerVersion();
  return versionText_;
}

std::int16_t TolbinerClass7::VgerMajorVersion() {
  MyGetVgerVersion();
  return vgerMajorVersion_;
}

std::string TolbinerClass7::VgerCharacterSet() {
  Trace("VCS entry at " + DateTimeStamp() + " " + TickText());
  Trace("Tested? " + TrueFalse(characterSetTested_));
  // Runs the test on first use. The result is "U" for a Unicode database and "V" otherwise.
  if (!characterSetTested_) TestDatabaseForUnicode();
  Trace("VCS entry at " + DateTimeStamp());
  Trace("Tested? " + TrueFalse(characterSetTested_));
  const std::string code = databaseIsUnicode_ ? "U" : "V";
  Trace("VCS exit at " + DateTimeStamp());
  Trace("Unicode? " + TrueFalse(databaseIsUnicode_));
  return code;
}
