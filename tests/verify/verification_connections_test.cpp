// The connection registry, resource pairs, lent handles, the set-up of the readers and the
// progress label.

#include "verify/verification_class_utf8.h"
#include "verification_test_support.h"

namespace {

using V = VerificationClassUtf8;

TEST_F(VerificationTest, EntryPropertiesBeforeTheFirstConnectionRaiseNine) {
  V v;
  const std::function<void()> uses[] = {
      [&] { (void)v.ConnectionDSN(); },          [&] { v.setConnectionDSN("x"); },
      [&] { (void)v.ConnectionCharacterSet(); }, [&] { v.ConnectionResourceAdd(); },
      [&] { (void)v.EnvironmentHandle(); },      [&] { (void)v.DatabaseHandle(); },
      [&] { v.setTargetSystem("V"); },
  };
  for (const auto& use : uses) EXPECT_EQ(errorOf(use).number(), 9);
  EXPECT_EQ(errorOf([&] { (void)v.ConnectionTableNamePrefix(); }).description(),
            "Invalid value for ConnectionTableNamePrefix property (ConnectionResourceIndex not set)");
  EXPECT_EQ(errorOf([&] { v.setConnectionIndex(1); }).number(), 380);
  v.ConnectionDelete();  // nothing to delete
  EXPECT_EQ(v.ConnectionCount(), 0);
}

struct ConnectionReject {
  const char* name;
  std::function<void(V&)> set;
  std::string source;
  std::string description;
};

TEST_F(VerificationTest, ConnectionSettersRejectWithTheirTexts) {
  const ConnectionReject cases[] = {
      {"index 0", [](V& v) { v.setConnectionIndex(0); }, "Matchel", "Invalid property for ConnectionIndex property"},
      {"index 3", [](V& v) { v.setConnectionIndex(3); }, "Matchel", "Invalid property for ConnectionIndex property"},
      {"blank DSN", [](V& v) { v.setConnectionDSN("   "); }, "Tolbin", "Invalid value for ConnectionDSN property"},
      {"type X", [](V& v) { v.setConnectionType("Xyz"); }, "Tolbin", "Invalid value for ConnectionType property"},
      {"empty type", [](V& v) { v.setTargetSystem(""); }, "Tolbin", "Invalid value for ConnectionType property"},
      {"set Q", [](V& v) { v.setConnectionCharacterSet("q"); }, "Tolbin",
       "Invalid value for ConnectionCharacterSet property"},
      {"set L", [](V& v) { v.setConnectionCharacterSet("L"); }, "Tolbin",
       "Invalid value for ConnectionCharacterSet property"},
      {"prefix with quote", [](V& v) { v.setTableNamePrefix("OWNER'"); }, "Matchel",
       "Invalid value for ConnectionTableNamePrefix property"},
      {"resource index", [](V& v) { v.setConnectionResourceIndex(0); }, "Matchel",
       "Invalid value for ConnectionResourceIndex property"},
      {"resource count", [](V& v) { (void)v.ConnectionResourceCount(); }, "Matchel",
       "Invalid value for ConnectionResourceCount property (ConnectionResourceIndex not set)"},
      {"resource type without pair", [](V& v) { v.setConnectionResourceType("1a"); }, "Matchel",
       "Invalid value for ConnectionResourceType property (ConnectionResourceIndex not set)"},
      {"resource prefix without pair", [](V& v) { (void)v.ConnectionResourceTableNamePrefix(); }, "Matchel",
       "Invalid value for ConnectionResourceType property (ConnectionResourceIndex not set)"},
      {"resource type 9",
       [](V& v) {
         v.ConnectionResourceAdd();
         v.setConnectionResourceType(" 9 ");
       },
       "Matchel", "Invalid value (9) for ConnectionResourceType property"},
      {"resource type blank",
       [](V& v) {
         v.ConnectionResourceAdd();
         v.setConnectionResourceType("  ");
       },
       "Matchel", "Invalid value for ConnectionResourceType property (may not be null)"},
      {"resource prefix injected",
       [](V& v) {
         v.ConnectionResourceAdd();
         v.setConnectionResourceTableNamePrefix("X.HEADING; --");
       },
       "Matchel", "Invalid value for ConnectionResourceTableNamePrefix property"},
  };
  for (const ConnectionReject& c : cases) {
    V v;
    v.ConnectionAdd();
    v.ConnectionAdd();
    v.setConnectionDSN("Kept");
    v.setConnectionType("V");
    v.setConnectionCharacterSet("O");
    v.setTableNamePrefix("OWNER");
    const platform::Error e = errorOf([&] { c.set(v); });
    EXPECT_EQ(e.number(), 380) << c.name;
    EXPECT_EQ(e.source(), c.source) << c.name;
    EXPECT_EQ(e.description(), c.description) << c.name;
    EXPECT_EQ(v.ConnectionIndex(), 2) << c.name;
    EXPECT_EQ(v.DSN(), "Kept") << c.name;
    EXPECT_EQ(v.TargetSystem(), "V") << c.name;
    EXPECT_EQ(v.ConnectionCharacterSet(), "O") << c.name;
    EXPECT_EQ(v.TableNamePrefix(), "OWNER") << c.name;
  }
}

TEST_F(VerificationTest, ConnectionValuesTakeTheirStoredForms) {
  V v;
  v.ConnectionAdd();
  v.ConnectionAdd();
  EXPECT_EQ(v.ConnectionIndex(), 2);
  v.setConnectionIndex(2);
  const std::pair<std::string, std::string> sets[] = {{"r", "V"}, {"R", "V"}, {"", " "}, {"  ", " "},
                                                      {"u", "U"}, {"Mx", "M"}, {"o", "O"}};
  for (const auto& [in, out] : sets) {
    v.setConnectionCharacterSet(in);
    EXPECT_EQ(v.ConnectionCharacterSet(), out) << in;
  }
  v.setConnectionType("voyager");  // stored as given; searched only when exactly "V"
  EXPECT_EQ(v.ConnectionType(), "voyager");
  v.setTableNamePrefix("MFHDLIB.");
  EXPECT_EQ(v.ConnectionTableNamePrefix(), "MFHDLIB.");
  EXPECT_EQ(TA::Entry(v, 2).Reader->TableNamePrefix(), "MFHDLIB.");
  v.setConnectionNoAuthorityInMainFile(true);
  EXPECT_TRUE(v.ConnectionNoAuthorityInMainFile());
  v.setConnectionIndex(1);
  EXPECT_FALSE(v.ConnectionNoAuthorityInMainFile());

  int environment = 0, database = 0;
  v.setEnvironmentHandle(&environment);
  v.setDatabaseHandle(&database);
  EXPECT_EQ(v.EnvironmentHandle(), &environment);
  EXPECT_EQ(v.DatabaseHandle(), nullptr);
  EXPECT_TRUE(TA::Entry(v, 1).HandlesLent);
}

TEST_F(VerificationTest, ResourcePairsAreAddedSelectedAndDeleted) {
  V v;
  v.ConnectionAdd();
  EXPECT_EQ(v.ConnectionResourceIndex(), -1);
  for (const char* prefix : {"A", "B", "C"}) {
    v.ConnectionResourceAdd();
    v.setConnectionResourceTableNamePrefix(prefix);
    v.setConnectionResourceType(" 1a ");
  }
  EXPECT_EQ(v.ConnectionResourceCount(), 3);
  EXPECT_EQ(v.ConnectionResourceIndex(), 2);
  EXPECT_EQ(v.ConnectionResourceType(), "1a");
  v.setConnectionResourceIndex(1);
  v.ConnectionResourceDelete();
  EXPECT_EQ(v.ConnectionResourceCount(), 2);
  EXPECT_EQ(v.ConnectionResourceIndex(), 0);
  EXPECT_EQ(v.ConnectionResourceTableNamePrefix(), "A");
  v.setConnectionResourceIndex(1);
  EXPECT_EQ(v.ConnectionResourceTableNamePrefix(), "C");
  v.ConnectionResourceDelete();
  v.ConnectionResourceDelete();
  EXPECT_EQ(v.ConnectionResourceIndex(), -1);
  v.ConnectionResourceDelete();  // without pairs: nothing happens
  EXPECT_EQ(errorOf([&] { (void)v.ConnectionResourceCount(); }).number(), 380);
}

TEST_F(VerificationTest, DeletingMovesLaterEntriesDown) {
  V v;
  for (const char* name : {"one", "two", "three"}) {
    v.ConnectionAdd();
    v.setConnectionName(name);
  }
  v.setConnectionIndex(1);
  v.ConnectionDelete();
  EXPECT_EQ(v.ConnectionCount(), 2);
  EXPECT_EQ(v.ConnectionIndex(), 2);
  EXPECT_EQ(v.ConnectionName(), "three");
  v.setConnectionIndex(1);
  EXPECT_EQ(v.ConnectionName(), "two");
  v.ConnectionDelete();
  v.ConnectionDelete();
  EXPECT_EQ(v.ConnectionCount(), 0);
  EXPECT_EQ(v.ConnectionIndex(), 0);
  // Slot 0 is current now: only the table's own errors apply.
  EXPECT_EQ(v.ConnectionName(), "");
  EXPECT_EQ(errorOf([&] { v.setConnectionIndex(1); }).number(), 380);
  v.ConnectionAdd();
  EXPECT_EQ(v.ConnectionName(), "");
  EXPECT_EQ(v.ConnectionIndex(), 1);
}

TEST_F(VerificationTest, ALockedEntryIgnoresWrites) {
  V v;
  v.ConnectionAdd();
  v.setConnectionDSN("Old");
  v.setConnectionType("V");
  v.ConnectionResourceAdd();
  v.setConnectionResourceType("0");
  TA::Entry(v, 1).Locked = true;
  int handle = 0;
  v.setConnectionDSN("New");
  v.setConnectionDSN("   ");  // no error either
  v.setConnectionUID("u");
  v.setConnectionPWD("p");
  v.setConnectionName("n");
  v.setConnectionType("X");
  v.setConnectionCharacterSet("Q");
  v.setConnectionTableNamePrefix("P");
  v.setConnectionResourceType("2");
  v.setConnectionResourceTableNamePrefix("R");
  v.ConnectionResourceAdd();
  v.ConnectionResourceDelete();
  v.setEnvironmentHandle(&handle);
  EXPECT_EQ(v.ConnectionDSN(), "Old");
  EXPECT_EQ(v.ConnectionUID(), "");
  EXPECT_EQ(v.ConnectionPWD(), "");
  EXPECT_EQ(v.ConnectionType(), "V");
  EXPECT_EQ(v.ConnectionCharacterSet(), "");
  EXPECT_EQ(v.ConnectionTableNamePrefix(), "");
  EXPECT_EQ(v.ConnectionResourceCount(), 1);
  EXPECT_EQ(v.ConnectionResourceType(), "0");
  EXPECT_EQ(v.EnvironmentHandle(), nullptr);
  // Not locked: the no-authority flag and the index.
  v.setConnectionNoAuthorityInMainFile(true);
  EXPECT_TRUE(v.ConnectionNoAuthorityInMainFile());
}

TEST_F(VerificationTest, SetUpHandsTheValuesOnceAndShowsTheConnection) {
  std::vector<std::string> captions;
  struct RecordingLabel : platform::LabelControl {
    std::vector<std::string>* texts;
    std::string Caption() const override { return texts->empty() ? std::string() : texts->back(); }
    void setCaption(const std::string& caption) override { texts->push_back(caption); }
  } recording;
  recording.texts = &captions;

  int environment = 0, database = 0;
  V v;
  v.setCommunicationLabel(&recording);
  v.ConnectionAdd();
  v.setConnectionDSN("First");
  v.setConnectionUID("reader");
  v.setConnectionPWD("pw");
  v.setConnectionName("Main");
  v.setEnvironmentHandle(&environment);
  v.setDatabaseHandle(&database);
  v.ConnectionAdd();
  v.setConnectionDSN("Second");
  v.setConnectionName("Other");
  TA::Entry(v, 2).Locked = true;

  TA::SetUpConnections(v);
  TolbinerClass7& reader = *TA::Entry(v, 1).Reader;
  EXPECT_EQ(reader.DSN(), "First");
  EXPECT_EQ(reader.uID(), "reader");
  EXPECT_EQ(reader.PWD(), "pw");
  EXPECT_EQ(reader.EnvironmentHandle(), &environment);
  EXPECT_EQ(reader.DatabaseHandle(), &database);
  EXPECT_TRUE(TA::Entry(v, 1).SetUp);
  EXPECT_FALSE(TA::Entry(v, 2).SetUp);
  EXPECT_EQ(TA::Entry(v, 2).Reader->DSN(), "NONE");
  EXPECT_EQ(captions, (std::vector<std::string>{"Connecting to Main", ""}));

  // A second set-up hands nothing again.
  v.setConnectionIndex(1);
  v.setConnectionDSN("Changed");
  TA::SetUpConnections(v);
  EXPECT_EQ(reader.DSN(), "First");
  EXPECT_EQ(captions.size(), 4u);
}

TEST_F(VerificationTest, SetUpStopsAtTheReadersError) {
  V v;
  v.ConnectionAdd();  // no DSN: the reader refuses the empty one
  v.setConnectionUID("reader");
  const platform::Error e = errorOf([&] { TA::SetUpConnections(v); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value for DSN property");
  EXPECT_FALSE(TA::Entry(v, 1).SetUp);
  EXPECT_NE(TA::Entry(v, 1).Reader->uID(), "reader");
}

TEST_F(VerificationTest, LabelWritesCaptionOrTextAndYieldsTwice) {
  platform::Label label;
  platform::TextBox box;
  struct CommandButton : platform::Control {
  } button;

  V v;
  {
    EventCounter events;
    TA::CommunicationLabelShow(v, "nothing set");
    EXPECT_EQ(events.turns, 0);
  }
  v.setCommunicationLabel(&label);
  EXPECT_EQ(v.CommunicationLabel(), &label);
  EXPECT_TRUE(v.CommunicationLabelActive());
  {
    EventCounter events;
    TA::CommunicationLabelShow(v, "Connecting to Main");
    EXPECT_EQ(label.Caption(), "Connecting to Main");
    EXPECT_EQ(events.turns, 2);
  }
  v.setCommunicationLabelActive(false);
  {
    EventCounter events;
    TA::CommunicationLabelShow(v, "inactive");
    EXPECT_EQ(label.Caption(), "Connecting to Main");
    EXPECT_EQ(events.turns, 0);
  }
  v.setCommunicationLabel(&box);
  TA::CommunicationLabelShow(v, "box");
  EXPECT_EQ(box.Text(), "box");

  const platform::Error e = errorOf([&] { v.setCommunicationLabel(&button); });
  EXPECT_EQ(e.number(), 380);
  EXPECT_EQ(e.source(), "Tolbin");
  EXPECT_EQ(e.description(), "Invalid value for CommunicationLabel property: not text box control or label control");
  EXPECT_EQ(v.CommunicationLabel(), &button);
  {
    EventCounter events;
    TA::CommunicationLabelShow(v, "after the button");
    EXPECT_EQ(box.Text(), "box");
    EXPECT_EQ(events.turns, 2);
  }
}

}  // namespace
