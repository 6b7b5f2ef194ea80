// The library FendrixUtf8 as a client sees it: registered with the registration command into
// a registry file of the test's own, created by its class identifier, called through its table
// of operations and by member name. This program does not link the library's code.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "common/test_folder.h"
#include "marc/iso_record_builder.h"
#include "corrlib/fendrix_interface.h"
#include "platform/com.h"
#include "platform/error.h"
#include "platform/events.h"

namespace {

namespace com = platform::com;
using Fendrix = fendrix::FendrixClassUtf8Interface;

// Fixture for every case in this file: each case gets a temporary folder that holds the registry
// file and the settings folder, so registrations and settings do not leak between cases.
class FendrixServerTest : public TempFolderTest {
 protected:
  // The environment variable points the registry at ComClasses.ini in this case's folder, so both
  // the registration command and findRegistration read and write only this case's file.
  void SetUp() override {
    TempFolderTest::SetUp();
    registry_.emplace("CORVEX_COM_REGISTRY", path("ComClasses.ini"));
    settingsFolder_.emplace(folder_);
  }
  // Releases the settings folder and the registry in the reverse order of SetUp, before the base
  // class removes the folder they point into.
  void TearDown() override {
    settingsFolder_.reset();
    registry_.reset();
    TempFolderTest::TearDown();
  }

  // Builds one shell line: the registration program, the options ("" registers and "-u"
  // unregisters, as the first case checks), then the library path in single quotes so spaces in it
  // survive. Its output is discarded, and the system status is returned, where 0 means success.
  static int runRegistration(const std::string& options) {
    const std::string command = std::string(CORVEX_REGSVR_PATH) + " " + options + " '" + FENDRIX_LIBRARY_PATH + "' >/dev/null";
    return std::system(command.c_str());
  }

  // Creates through the registry by class identifier and asks for the interface identifier. With
  // no usable registration it raises error 429 rather than returning null, as the last creation
  // case shows.
  static com::Ptr<Fendrix> create() {
    return com::createInstanceAs<Fendrix>(fendrix::kClassId, fendrix::kInterfaceId);
  }

  // Kept in an optional so the variable is set only in SetUp, once the folder exists, and put back
  // in TearDown.
  std::optional<ScopedEnvironmentVariable> registry_;
  std::optional<ScopedSettingsFolder> settingsFolder_;
};

// The number, source and description of a raised error; a number of 0 means no error was raised.
struct Raised {
  std::int32_t number = 0;
  std::string source;
  std::string description;
};

// Catches only platform::Error. Any other exception escapes and fails the case, and a call that
// raises nothing gives the zero-numbered triple.
template <typename F>
Raised raisedBy(F&& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}

TEST_F(FendrixServerTest, RegisteredClassIsCreatedByItsIdentifier) {
  ASSERT_EQ(runRegistration(""), 0);
  const auto entry = com::findRegistration(fendrix::kClassId);
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(com::sameIdentifier(entry->interfaceId, fendrix::kInterfaceId));
  EXPECT_EQ(entry->name, fendrix::kClassName);

  com::Ptr<Fendrix> object = create();
  ASSERT_TRUE(object);
  std::string version;
  ASSERT_EQ(object->get_Version(&version), com::kOk);
  EXPECT_EQ(version, "1.0.217");
  EXPECT_EQ(object->put_OldTag("651"), com::kOk);
  // The lower-case name still reaches OldTag, so lookup by name ignores case, at least for this
  // member.
  EXPECT_EQ(com::getProperty(object.get(), "oldtag").text, "651");

  // By name: truth values -1/0, 16-bit integers, by-reference arguments written back.
  com::putProperty(object.get(), "SubjectsOnly", com::Variant::ofBool(true));
  // A true value put by name reads back with the Bool type and the value -1, and the interface
  // getter also sees -1.
  const com::Variant subjectsOnly = com::getProperty(object.get(), "SubjectsOnly");
  EXPECT_EQ(subjectsOnly.type, com::Variant::Type::Bool);
  EXPECT_EQ(subjectsOnly.value, -1);
  std::int16_t flag = 0;
  ASSERT_EQ(object->get_SubjectsOnly(&flag), com::kOk);
  EXPECT_EQ(flag, -1);
  // Reset clears the correction state before the old heading is set.
  ASSERT_EQ(object->Reset(), com::kOk);
  ASSERT_EQ(object->put_ActionType(1), com::kOk);
  ASSERT_EQ(object->put_OldTag("650"), com::kOk);
  ASSERT_EQ(object->put_OldIndicators(" 0"), com::kOk);
  ASSERT_EQ(object->put_OldField("\x1f" "aCats"), com::kOk);
  // The builder turns "$" into the subfield delimiter 0x1F; the searches for "\x1f" in the records
  // of later cases depend on this.
  const std::string record =
      marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}, {"650", " 0$aDogs$xHistory."}});
  com::Variant args[] = {com::Variant::ofString(record)};
  // The record's 650 is $aDogs$xHistory, not the old $aCats. The call returns 1 as a 16-bit
  // integer, writes the by-reference argument back unchanged and logs no message.
  const com::Variant result = com::callMethod(object.get(), "ChangeThisRecord", args, 1);
  EXPECT_EQ(result.type, com::Variant::Type::Int16);
  EXPECT_EQ(result.value, 1);
  EXPECT_EQ(args[0].text, record);
  EXPECT_EQ(com::getProperty(object.get(), "LogMessageCount").value, 0);

  // The object is released before unregistering, so the library holds no live instance while its
  // entry is removed.
  object.reset();
  ASSERT_EQ(runRegistration("-u"), 0);
  EXPECT_FALSE(com::findRegistration(fendrix::kClassId).has_value());
}

TEST_F(FendrixServerTest, SetterErrorsCrossAsTheirTriple) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  // A failing setter answers kException. The triple is then fetched from the object by
  // raiseOnFailure, whereas the by-name put further down raises it directly.
  const com::HResult hr = object->put_NewTag("65");
  EXPECT_EQ(hr, com::kException);
  const Raised early = raisedBy([&] { com::raiseOnFailure(hr, object.get()); });
  EXPECT_EQ(early.number, 380);
  EXPECT_EQ(early.source, "Fendrix DLL");
  EXPECT_EQ(early.description, "Invalid value for NewTag property (65); length not 3");

  const Raised late = raisedBy([&] { com::putProperty(object.get(), "NewTag", com::Variant::ofString("6a0")); });
  EXPECT_EQ(late.number, 380);
  EXPECT_EQ(late.source, "Fendrix DLL");
  EXPECT_EQ(late.description, "Invalid value for NewTag property (6a0); must be numeric");

  // A member name the object does not have raises 438, not the 380 used for bad property values.
  const Raised unknown = raisedBy([&] { com::getProperty(object.get(), "NoSuchMember"); });
  EXPECT_EQ(unknown.number, 438);
}

// A null out-pointer is answered with the pointer error, as QueryInterface answers one; the
// object stays usable.
TEST_F(FendrixServerTest, NullOutPointersGiveThePointerError) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  ASSERT_EQ(object->Reset(), com::kOk);
  ASSERT_EQ(object->put_ActionType(2), com::kOk);
  ASSERT_EQ(object->put_OldTag("650"), com::kOk);
  ASSERT_EQ(object->put_OldIndicators(" 0"), com::kOk);
  ASSERT_EQ(object->put_OldField("\x1f" "aCats"), com::kOk);
  std::string record = marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}, {"650", " 0$aDogs."}});
  std::int16_t result = 0;
  EXPECT_EQ(object->ChangeThisRecord(&record, nullptr), com::kPointer);
  EXPECT_EQ(object->ChangeThisRecord(nullptr, &result), com::kPointer);
  EXPECT_EQ(object->get_NewField(nullptr), com::kPointer);
  EXPECT_EQ(object->get_LogMessageCount(nullptr), com::kPointer);
  EXPECT_EQ(object->get_LogMessageNewField(nullptr), com::kPointer);
  std::string text;
  // Only the third pointer is required here: a null second argument with a non-null third gives
  // kOk.
  EXPECT_EQ(object->StandardFieldNormalization(&text, nullptr, nullptr), com::kPointer);
  EXPECT_EQ(object->StandardFieldNormalization(&text, nullptr, &text), com::kOk);
  // The pointer errors above leave the object's state intact, and the same record still gives
  // result 1.
  EXPECT_EQ(object->ChangeThisRecord(&record, &result), com::kOk);
  EXPECT_EQ(result, 1);
  // A record whose only field is a 245 is read.
  record = marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}});
  EXPECT_EQ(object->ChangeThisRecord(&record, &result), com::kOk);
  EXPECT_EQ(result, 1);
}

// A new heading that would break the record is refused with the property error.
TEST_F(FendrixServerTest, ARefusedNewFieldCrossesAsItsTriple) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  ASSERT_EQ(object->put_NewField("\x1f" "aDogs"), com::kOk);
  // The byte 0x1E in the value is refused. The description shows it as <1E> and the subfield
  // delimiter as "$", and the earlier NewField value stays in place.
  EXPECT_EQ(object->put_NewField("\x1f" "aDo\x1egs"), com::kException);
  const Raised refused = raisedBy([&] { com::raiseOnFailure(com::kException, object.get()); });
  EXPECT_EQ(refused.number, 380);
  EXPECT_EQ(refused.description, "Invalid value for NewField property ($aDo<1E>gs); holds a field or record terminator");
  std::string kept;
  EXPECT_EQ(object->get_NewField(&kept), com::kOk);
  EXPECT_EQ(kept, "\x1f" "aDogs");
}

TEST_F(FendrixServerTest, LibraryMayUnloadAfterTheLastRelease) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  // RTLD_NOLOAD returns a handle only if create() already loaded the library. It adds a reference,
  // which the dlclose at the end gives back.
  void* handle = dlopen(FENDRIX_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto canUnloadNow = reinterpret_cast<com::DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
  ASSERT_NE(canUnloadNow, nullptr);
  // kFalse is answered while any object is alive. The copy below holds a second reference, so the
  // library can unload only after both references are released.
  EXPECT_EQ(canUnloadNow(), com::kFalse);
  com::Ptr<Fendrix> second = object;
  object.reset();
  EXPECT_EQ(canUnloadNow(), com::kFalse);
  second.reset();
  EXPECT_EQ(canUnloadNow(), com::kOk);
  dlclose(handle);
}

TEST_F(FendrixServerTest, UnregisteredClassOrMissingLibraryIsAnError) {
  // No registration has been run, so creation fails with 429 and "not registered".
  const Raised unregistered = raisedBy([] { create(); });
  EXPECT_EQ(unregistered.number, 429);
  EXPECT_NE(unregistered.description.find("not registered"), std::string::npos);

  // Writes an entry by hand that names a library file that does not exist; creation must still
  // fail with 429 rather than crash.
  ASSERT_TRUE(com::writeRegistration({fendrix::kClassId, path("missing/libFendrixUtf8.so"), fendrix::kInterfaceId,
                                      fendrix::kClassName}));
  EXPECT_EQ(raisedBy([] { create(); }).number, 429);

  // A file that is no server library.
  const std::string notALibrary = writeFile("libNotAServer.so", "not a shared object");
  ASSERT_TRUE(com::writeRegistration({fendrix::kClassId, notALibrary, fendrix::kInterfaceId, fendrix::kClassName}));
  EXPECT_EQ(raisedBy([] { create(); }).number, 429);
}

TEST_F(FendrixServerTest, HostEventHookRunsWhenTheLibraryYields) {
  // Writes a settings file with three numbered entries, which the library reads while it creates
  // the object.
  writeFile("PlessaDLL.INI", "[FirstOrderSubdivision]\n1=Provinces\n2=States\n3=Regions\n");
  ASSERT_EQ(runRegistration(""), 0);
  int yields = 0;
  struct HookPutBackAtTheEnd {  // also when the creation raises: the hook must not outlive `yields`
    std::function<void()> previous;
    ~HookPutBackAtTheEnd() { platform::setEventHook(std::move(previous)); }
  } hookPutBack{platform::setEventHook([&] { ++yields; })};
  com::Ptr<Fendrix> object = create();
  // Only a lower bound on the yields is checked, not an exact count.
  EXPECT_GE(yields, 4);
}

// The names of the defined global symbols in the library's dynamic symbol table.
std::set<std::string> exportedSymbols(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> names;
  // A file shorter than an ELF header, such as a missing file, gives an empty set. The reading
  // assumes the 64-bit ELF layout.
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  // The section header table starts e_shoff bytes into the file and has e_shnum entries.
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // sh_link of the dynamic symbol section indexes the string table that holds the symbol names.
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t k = 0; k < count; ++k) {
      const Elf64_Sym& s = symbols[k];
      const int binding = ELF64_ST_BIND(s.st_info);
      // Undefined symbols are imports and are skipped, as are local ones; both global and weak
      // definitions are kept.
      if (s.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      // st_name is an offset into the string table, and the name runs to its terminating NUL.
      names.insert(image.data() + strings.sh_offset + s.st_name);
    }
  }
  return names;
}

TEST_F(FendrixServerTest, OnlyTheFourEntryPointsAreExported) {
  const std::set<std::string> expected = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                          "DllUnregisterServer"};
  // The sets must be equal, so one extra exported symbol fails the case as surely as a missing
  // entry point.
  EXPECT_EQ(exportedSymbols(FENDRIX_LIBRARY_PATH), expected);
}

}  // namespace

namespace {

TEST_F(FendrixServerTest, ListMembersWorkThroughTheInterface) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  // The thread's request, its change log among it, outlasts the objects of earlier cases.
  ASSERT_EQ(object->Reset(), com::kOk);
  // After Reset there are no log messages, so selecting message 1 is refused. The expected text is
  // compared exactly as the library spells it.
  const Raised noMessages = raisedBy([&] { com::putProperty(object.get(), "LogMessageNumber", com::Variant::ofInt16(1)); });
  EXPECT_EQ(noMessages.description, "Invalid value (1) for LogMesageNumber property; there are no messages");
  com::Variant out;
  EXPECT_EQ(object->get_LogMessageOldField(&out), com::kException);
  EXPECT_EQ(raisedBy([&] { com::raiseOnFailure(com::kException, object.get()); }).description,
            "Invalid request for LogMessageOldField; there are no messages to display");

  com::Variant caption[] = {com::Variant::ofString("v.")};
  // A caption equivalent without "=" is refused, while "v.=vol." is accepted.
  EXPECT_EQ(raisedBy([&] { com::callMethod(object.get(), "AddVolumeCaptionEquivalent", caption, 1); }).description,
            "Invalid value (v.) for volume caption equivalent (no equals sign)");
  EXPECT_EQ(object->AddVolumeCaptionEquivalent("v.=vol."), com::kOk);
  EXPECT_EQ(object->ClearVolumeCaptionEquivalents(), com::kOk);
  // A two-character tag is refused, whereas a three-character tag with indicators and field is
  // accepted.
  EXPECT_EQ(object->AddMultipleExtension("65", "  ", "\x1f" "aX"), com::kException);
  EXPECT_EQ(raisedBy([&] { com::raiseOnFailure(com::kException, object.get()); }).description,
            "Invalid value for Tag in AddMultipleExtension (65): must have 3 characters");
  EXPECT_EQ(object->AddMultipleExtension("651", " 0", "\x1f" "aRome"), com::kOk);
}

}  // namespace

namespace {

TEST_F(FendrixServerTest, OneCorrectionThroughTheInterface) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  ASSERT_EQ(object->Reset(), com::kOk);
  // ActionType 0 with matching old and new 650 headings replaces $aDogs with $aCanines and keeps
  // the $xHistory that follows it.
  ASSERT_EQ(object->put_ActionType(0), com::kOk);
  ASSERT_EQ(object->put_NewTag("650"), com::kOk);
  ASSERT_EQ(object->put_NewIndicators(" 0"), com::kOk);
  ASSERT_EQ(object->put_NewField("\x1f" "aCanines"), com::kOk);
  ASSERT_EQ(object->put_OldTag("650"), com::kOk);
  ASSERT_EQ(object->put_OldIndicators(" 0"), com::kOk);
  ASSERT_EQ(object->put_OldField("\x1f" "aDogs"), com::kOk);
  std::string record =
      marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}, {"650", " 0$aDogs$xHistory."}});
  std::int16_t result = -1;
  ASSERT_EQ(object->ChangeThisRecord(&record, &result), com::kOk);
  // Result 0 goes with a changed record and one log message, and that message is chosen by a
  // number that starts at 1.
  EXPECT_EQ(result, 0);
  EXPECT_NE(record.find("\x1f" "aCanines\x1fxHistory."), std::string::npos);
  std::int16_t count = 0;
  ASSERT_EQ(object->get_LogMessageCount(&count), com::kOk);
  ASSERT_EQ(count, 1);
  com::putProperty(object.get(), "LogMessageNumber", com::Variant::ofInt16(1));
  std::string tag, indicators;
  ASSERT_EQ(object->get_LogMessageNewTag(&tag), com::kOk);
  ASSERT_EQ(object->get_LogMessageNewIndicators(&indicators), com::kOk);
  EXPECT_EQ(tag, "650");
  EXPECT_EQ(indicators, " 0");
  // The log holds the whole old and new fields, subdivision included.
  EXPECT_EQ(com::getProperty(object.get(), "LogMessageOldField").text, "\x1f" "aDogs\x1fxHistory.");
  EXPECT_EQ(com::getProperty(object.get(), "LogMessageNewField").text, "\x1f" "aCanines\x1fxHistory.");
}

// A place in its direct form is met by an interposition request: the call stops with 24 and
// names the place; the client answers with its indirect form and the same record goes through.
TEST_F(FendrixServerTest, GeographicQuestionAnsweredThroughTheInterface) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  ASSERT_EQ(object->Reset(), com::kOk);
  ASSERT_EQ(object->put_ActionType(0), com::kOk);
  ASSERT_EQ(object->put_NewTag("150"), com::kOk);
  ASSERT_EQ(object->put_NewIndicators(" 0"), com::kOk);
  // The "*" in the old field's $a matches the record's place, France. The "*" in the new $z
  // receives that place once the client has supplied its indirect form.
  ASSERT_EQ(object->put_NewField("\x1f" "aArt\x1fxExhibitions\x1fz*"), com::kOk);
  ASSERT_EQ(object->put_OldTag("151"), com::kOk);
  ASSERT_EQ(object->put_OldIndicators(" 0"), com::kOk);
  ASSERT_EQ(object->put_OldField("\x1f" "a*\x1fxExhibitions"), com::kOk);
  ASSERT_EQ(object->put_AuthorityDescCatCode("n"), com::kOk);
  ASSERT_EQ(object->put_AuthoritySubjectSystemCode("a"), com::kOk);
  const std::string original =
      marc_test::isoRecord(marc_test::kBookLeader, {{"245", "10$aDogs."}, {"651", " 0$aFrance$xExhibitions."}});
  std::string record = original;
  std::int16_t result = -1;
  ASSERT_EQ(object->ChangeThisRecord(&record, &result), com::kOk);
  // Result 24 leaves the record byte for byte unchanged and exposes the matched place as
  // DirectForm.
  EXPECT_EQ(result, 24);
  EXPECT_EQ(record, original);
  EXPECT_EQ(com::getProperty(object.get(), "DirectForm").text, "France");
  ASSERT_EQ(object->put_IndirectForm("France"), com::kOk);
  // Once IndirectForm is set, the same record gives result 0 and the new heading ends in $zFrance.
  ASSERT_EQ(object->ChangeThisRecord(&record, &result), com::kOk);
  EXPECT_EQ(result, 0);
  EXPECT_NE(record.find("\x1f" "aArt\x1fxExhibitions\x1fzFrance."), std::string::npos);
}

// The engine steps that are members of the interface answer through it.
TEST_F(FendrixServerTest, EngineStepsThroughTheInterface) {
  ASSERT_EQ(runRegistration(""), 0);
  com::Ptr<Fendrix> object = create();
  ASSERT_EQ(object->Reset(), com::kOk);
  std::string copied, rest = "\x1f" "aArt\x1fxHistory\x1fvPeriodicals.", left = "\x1f" "aART";
  // From "$aArt$xHistory$vPeriodicals." with the piece "$aART" and count 1, the step puts "$aArt"
  // in copied and leaves "$vPeriodicals." in rest.
  ASSERT_EQ(object->PrivateFendrixSubdivisionOnlyCopyFieldThusFar(&copied, &rest, &left, 1), com::kOk);
  EXPECT_EQ(copied, "\x1f" "aArt");
  EXPECT_EQ(rest, "\x1f" "vPeriodicals.");
  com::Variant position = com::Variant::ofInt16(1);
  std::string statement = "\x1f" "6880-01\x1f" "aAnnals";
  std::int16_t code = 12, result = -1;
  // With position 1 and a statement that starts with a $6 880-01 link, code 12 comes back as the
  // result.
  ASSERT_EQ(object->PrivateFendrix_Special490Handling(&position, &statement, &code, &result), com::kOk);
  EXPECT_EQ(result, 12);
  std::string current = "a", next = "v", piece = "ART", floating, skipped, bib = "Periodicals";
  // For current code "a", next code "v" and piece "ART", the step answers 0 and leaves the
  // bibliographic text "Periodicals" unchanged.
  ASSERT_EQ(object->PrivateFendrixHandleOldFloaters(&current, &next, &piece, &bib, &skipped, &floating, &result),
            com::kOk);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(bib, "Periodicals");
}

}  // namespace
