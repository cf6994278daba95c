/*
 * Checks how an A/B test list is built, drawn, stored and read back. Entries take their index from
 * a registered enumeration, ExtractActiveEntries turns them into a list of slots where position
 * equals index, and Start draws one "PREFIX_value" string per slot into the save data. The
 * getters, the user properties and the saved text are then compared with those strings. Two pieces
 * of state outlive a single test: the type registry, which must know FixtureTest before
 * CreateEntries runs, and the static Banner switch, which the fixture sets and puts back.
 */
#include "services/ab_test.h"

#include <algorithm>

#include "engine/core/type_builder.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

// Index 5 has no name, so Count is 6 while five tests are set. The active list still ends up with
// five slots, because its length follows the highest index in use and not Count.
enum class FixtureTest { LevelTable = 0, Banner = 1, LevelCompleteHideDuration = 2, UI_KillCount = 3, Skin = 4, Count = 6 };

// A fixture test list in the shape of a game's list.
class FixtureTests : public AbTestsBase {
 public:
  std::vector<std::tuple<std::string, std::vector<std::string>>> extra;  // more Set calls
  int fetched = 0;

  void FetchAssigned(SystemService&) override { ++fetched; }
  using AbTestsBase::entries;

 protected:
  void OnCreateEntries() override {
    Set<FixtureTest>("LevelTable", {"TableA", "TableB"});
    Set<FixtureTest>("Banner", {"on"});
    Set<FixtureTest>("LevelCompleteHideDuration", {"300", "450", "600", "-1"});
    Set<FixtureTest>("UI_KillCount", {"NaguraHeader", "None"});
    Set<FixtureTest>("Skin", {"1", "2", "3", "4", "5", "6"});
    // The extra calls come after the five regular ones, so a repeated prefix here is always the
    // later one and the regular entry is the one that must survive.
    for (auto& [prefix, values] : extra) Set<FixtureTest>(prefix, values);
  }
};

// Set finds an index by looking its prefix up among these names, so each string must match the
// prefix used in OnCreateEntries exactly. The service fixture calls this again for each of its
// tests, so registering repeatedly has to stay harmless.
void RegisterFixtureEnum() {
  engine::TypeRegistry::Global().RegisterEnum<FixtureTest>(
      "FixtureTest", {{"LevelTable", FixtureTest::LevelTable},
                      {"Banner", FixtureTest::Banner},
                      {"LevelCompleteHideDuration", FixtureTest::LevelCompleteHideDuration},
                      {"UI_KillCount", FixtureTest::UI_KillCount},
                      {"Skin", FixtureTest::Skin},
                      {"Count", FixtureTest::Count}});
}

using EntryList = std::vector<std::pair<std::string, AbTestEntryPtr>>;
// Builds a vector of pairs and not a map, so the order of the list and any duplicates reach
// ExtractActiveEntries unchanged. Both decide which entry wins a slot.
EntryList Entries(std::vector<AbTestEntry> list) {
  EntryList out;
  for (auto& e : list) out.emplace_back(e.prefix, std::make_shared<const AbTestEntry>(e));
  return out;
}
// Shows a null slot as "-", so gaps and positions can be compared as plain strings: entries at 0
// and 2 give "A", "-", "C".
std::vector<std::string> Prefixes(const AbTestEntries& slots) {
  std::vector<std::string> out;
  for (auto& s : slots) out.push_back(s ? s->prefix : "-");
  return out;
}

TEST(AbTestsBaseTest, ActiveEntriesByIndex) {
  struct Case {
    const char* name;
    std::vector<AbTestEntry> entries;
    std::vector<std::string> slots;
    int exceptions;
  } cases[] = {
      {"none", {}, {}, 0},
      {"gaps stay empty", {{0, "A", {"x", "y"}}, {4, "E", {"x", "y"}}}, {"A", "-", "-", "-", "E"}, 0},
      {"index 99 is accepted", {{99, "Z", {"x", "y"}}}, std::vector<std::string>(99, "-"), 0},
      {"index 100 disables every test", {{0, "A", {"x", "y"}}, {100, "Z", {"x", "y"}}}, {}, 1},
      {"negative index is left out", {{-1, "N", {"x", "y"}}, {1, "B", {"x", "y"}}}, {"-", "B"}, 0},
      {"duplicate real tests: the first wins", {{2, "First", {"x", "y"}}, {2, "Second", {"x", "y", "z"}}}, {"-", "-", "First"}, 1},
      {"a single-value entry yields to a real test", {{0, "Single", {"x"}}, {0, "Real", {"x", "y"}}}, {"Real"}, 0},
      {"a single-value newcomer is skipped", {{0, "Real", {"x", "y"}}, {0, "Single", {"x"}}}, {"Real"}, 0},
  };
  // The 99 dashes fill slots 0 to 98, and this adds slot 99, for 100 in all. The row is picked by
  // position, so a row inserted above it means changing this 2.
  cases[2].slots.push_back("Z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row keeps the exception counts from adding up across rows.
    engine::testing::LogRecorder log;
    EXPECT_EQ(Prefixes(AbTestsBase::ExtractActiveEntries(Entries(c.entries))), c.slots);
    EXPECT_EQ(log.count(engine::LogType::Exception), c.exceptions);
    // The summary is logged for every row, including the empty list and the one given up because
    // of index 100.
    EXPECT_TRUE(log.contains(engine::LogType::Log, "[Active AB Tests]"));
  }
  engine::testing::LogRecorder log;
  AbTestsBase::ExtractActiveEntries(Entries({{1, "B", {"x", "y"}}, {1, "C", {"x", "y", "z"}}}));
  // The message gives the index, the entry that keeps the slot, then the refused one. B has two
  // values and C three, so the 3 is the count of the refused entry.
  EXPECT_TRUE(log.contains(engine::LogType::Exception, "AB Test Index Duplication: 1: B and C values:3"));
  AbTestsBase::ExtractActiveEntries(Entries({{0, "A", {"x", "y"}}, {2, "C", {"x", "y"}}}));
  // An empty slot still gets its line, with the index and a tab but no prefix, so line numbers and
  // indexes stay in step.
  EXPECT_TRUE(log.contains(engine::LogType::Log, "[Active AB Tests]\n0\tA\n1\t\n2\tC"));
  AbTestsBase::ExtractActiveEntries(Entries({{100, "Z", {"x"}}}));
  EXPECT_TRUE(log.contains(engine::LogType::Exception, "AB Test index over 100. BUG!"));
}

TEST(AbTestsBaseTest, SetTakesTheIndexFromTheEnumerationAndRefusesUnknownOrRepeatedPrefixes) {
  RegisterFixtureEnum();
  FixtureTests tests;
  // Three ways to be refused, one exception each: "Ski" is only the beginning of a known name,
  // "Skin" is already set, and "skin" differs in case.
  tests.extra = {{"Ski", {"1", "2"}}, {"Skin", {"9", "8"}}, {"skin", {"1", "2"}}};
  engine::testing::LogRecorder log;
  const AbTestEntries active = tests.CreateEntries();
  EXPECT_EQ(Prefixes(active), (std::vector<std::string>{"LevelTable", "Banner", "LevelCompleteHideDuration", "UI_KillCount", "Skin"}));
  EXPECT_EQ(log.count(engine::LogType::Exception), 3);
  EXPECT_EQ(active[4]->values.front(), "1") << "the first Skin stays";
  EXPECT_EQ(tests.entries.size(), 5u);
  // Building again starts from a new list.
  tests.extra.clear();
  EXPECT_EQ(tests.CreateEntries().size(), 5u);
  EXPECT_EQ(tests.entries.size(), 5u);
  // The order matters, since the string getter without a default falls back on an entry's first
  // value.
  EXPECT_EQ(AbTestEntry::CreateBool(3, "Flag").values, (std::vector<std::string>{"on", "off"}));
}

// Case is ignored but spaces are not trimmed: "ON" gives true, while " on" is unknown and gives
// the default. Unknown words are tried with both defaults to show that the default really comes
// through.
TEST(AbConversionTest, ToBool) {
  struct Case {
    std::optional<std::string> value;
    bool defaultValue, expected;
  } cases[] = {
      {"ON", false, true}, {"on", false, true},  {"Off", true, false}, {"off", false, false},
      {"yes", true, true}, {"yes", false, false}, {"", true, true},    {"", false, false},
      {std::nullopt, true, true}, {" on", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<absent>") + (c.defaultValue ? " default true" : " default false"));
    EXPECT_EQ(ToBool(c.value, c.defaultValue), c.expected);
  }
}

// The whole text must be a number, apart from surrounding spaces. An int is neither rounded nor
// wrapped: "1.5", "1e3" and "2147483648", one above the largest 32-bit int, all give 600, while
// the float reading accepts each of them.
TEST(AbConversionTest, ToIntAndToFloat) {
  struct Case {
    std::optional<std::string> value;
    int intExpected;
    float floatExpected;
  } cases[] = {
      {"-1", -1, -1.0f},       {"600", 600, 600.0f},     {" 42 ", 42, 42.0f},  {"+7", 7, 7.0f},
      {"1.5", 600, 1.5f},      {"abc", 600, 600.0f},     {"", 600, 600.0f},    {std::nullopt, 600, 600.0f},
      {"2147483648", 600, 2147483648.0f}, {"12x", 600, 600.0f}, {"1e3", 600, 1000.0f}, {"+-1", 600, 600.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<absent>"));
    EXPECT_EQ(ToInt(c.value, 600), c.intExpected);
    EXPECT_FLOAT_EQ(ToFloat(c.value, 600.0f), c.floatExpected);
  }
}

class AbServiceTest : public ::testing::Test {
 protected:
  AbServiceTest() : s(dir.path()) {
    RegisterFixtureEnum();
    // Starts from false so that a true seen later can only come from Start. The switch is static,
    // so the destructor sets it to true again for the tests that follow.
    AbTestsBase::Banner = false;
  }
  ~AbServiceTest() override { AbTestsBase::Banner = true; }
  // Changes the draws in memory only. A test that reopens the service must call Save first, or the
  // planted values would not be there to load.
  void StoreDraws(std::vector<std::string> values) {
    s.service->mutableSaveData()->testGroupValues = std::move(values);
  }

  // Must stay declared before the scene: members are built in declaration order, and the scene's
  // constructor uses this directory's path.
  TempDir dir;
  ServiceScene s;
};

TEST_F(AbServiceTest, DrawingFillsOneElementPerIndexAndReportsEveryElement) {
  const AbTestEntries active = AbTestsBase::ExtractActiveEntries(Entries(
      {{0, "A", {"a0", "a1"}}, {1, "B", {"only"}}, {2, "C", {"c0", "c1", "c2", "c3"}}, {3, "D", {"d0", "d1"}},
       {4, "E", {"e0", "e1", "e2", "e3", "e4", "e5"}}}));
  int assigned = 0;
  s.Start(active, [&] { ++assigned; });
  EXPECT_EQ(assigned, 1);
  const auto& values = s.service->saveData()->testGroupValues;
  ASSERT_EQ(values.size(), 5u);
  // B has a single value, so its draw is certain. The others have several, so only their prefix
  // can be checked.
  EXPECT_EQ(values[1], "B_only");
  const char* prefixes[] = {"A_", "B_", "C_", "D_", "E_"};
  // Searching backwards from position 0 can match only at the start, which makes this a
  // starts-with test.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i].rfind(prefixes[i], 0), 0u) << values[i];
  EXPECT_TRUE(s.service->saveData()->testGroupAssigned);
  // Saved at once.
  EXPECT_NE(s.prefs->GetString(SystemService::kSaveKey).find("\"testGroupAssigned\":true"), std::string::npos);
}

TEST_F(AbServiceTest, GapsAreFilledWithEmptyDrawsAndReportedAsEmptyProperties) {
  // Slots 1 to 3 have no test, and E has one value only. A lone single-value entry still holds its
  // slot and is drawn, giving "E_z" at position 4.
  s.Start(AbTestsBase::ExtractActiveEntries(Entries({{0, "A", {"x", "y"}}, {4, "E", {"z"}}})));
  const auto& values = s.service->saveData()->testGroupValues;
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[1], "");
  EXPECT_EQ(values[3], "");
  EXPECT_EQ(values[4], "E_z");
  // The properties are looked at only after Firebase has completed and a frame has run. Empty
  // draws are reported too, so property numbers match test indexes.
  s.CompleteFirebase();
  s.scene->Frame();
  ASSERT_EQ(s.firebase->userProperties.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.firebase->userProperties[i].first, "test_group_" + std::to_string(i));
    EXPECT_EQ(s.firebase->userProperties[i].second, values[i]);
  }
}

TEST_F(AbServiceTest, EntryWithoutValuesDrawsNothingAndIsLogged) {
  engine::testing::LogRecorder log;
  s.Start(AbTestsBase::ExtractActiveEntries(Entries({{0, "Empty", {}}, {1, "B", {"b"}}})));
  EXPECT_TRUE(log.contains(engine::LogType::Error, "SystemService.InitializeAbTest(): Entry has no value. index=0 prefix=Empty"));
  // The entry without values keeps an empty string in its place, so B stays at index 1.
  EXPECT_EQ(s.service->saveData()->testGroupValues, (std::vector<std::string>{"", "B_b"}));
}

TEST_F(AbServiceTest, TheBannerTestSetsTheBannerSwitchAtStart) {
  s.Start(AbTestsBase::ExtractActiveEntries(Entries({{1, "Banner", {"on"}}})));
  EXPECT_TRUE(AbTestsBase::Banner);
}

TEST_F(AbServiceTest, GettersReadTheDrawOrFallBack) {
  s.Start();
  // Position is the test index. Slot 3 holds a prefix with no underscore or value, and slot 4
  // starts with the same three letters, so the two can be told apart from a real "Ski" draw.
  StoreDraws({"LevelTable_TableB", "Banner_on", "LevelCompleteHideDuration_-1", "Ski", "Skin_3", "Rate_0.25"});
  // The stored -1 is not among these values, yet the getters return it: a draw is matched by index
  // and prefix, not against the entry's list.
  const AbTestEntry hide(2, "LevelCompleteHideDuration", {"300", "450"});
  const AbTestEntry table(0, "LevelTable", {"TableA", "TableB"});
  const AbTestEntry renamed(0, "Table", {"TableA"});
  const AbTestEntry missing(7, "Later", {"first", "second"});
  const AbTestEntry banner(1, "Banner", {"on"});
  const AbTestEntry rate(5, "Rate", {"1"});
  SystemService& svc = *s.service;

  EXPECT_EQ(svc.GetTestGroupIntValue(&hide, 600), -1);
  // Passing the entry by reference leaves out the default, so the entry's own first value is the
  // fallback. The pointer forms take an explicit default and accept null.
  EXPECT_EQ(svc.GetTestGroupIntValue(hide), -1);
  EXPECT_EQ(svc.GetTestGroupStringValue(table), "TableB");
  EXPECT_EQ(svc.GetTestGroupStringValue(renamed), "TableA") << "a stored draw of another prefix gives the default";
  EXPECT_EQ(svc.GetTestGroupStringValue(missing), "first");
  EXPECT_EQ(svc.GetTestGroupStringValue(&missing, "dflt"), "dflt");
  EXPECT_EQ(svc.GetTestGroupStringValue(nullptr, "dflt"), "dflt");
  EXPECT_EQ(svc.GetTestGroupStringValue(4, "Ski", "none"), "none") << "the prefix must be followed by _";
  EXPECT_EQ(svc.GetTestGroupStringValue(4, "Skin", "none"), "3");
  EXPECT_EQ(svc.GetTestGroupStringValue(3, "Ski", "none"), "none");
  EXPECT_TRUE(svc.GetTestGroupBoolValue(banner));
  EXPECT_TRUE(svc.GetTestGroupBoolValue(nullptr, true));
  EXPECT_FALSE(svc.GetTestGroupBoolValue(&missing, false));
  EXPECT_FALSE(svc.GetTestGroupBoolValue(missing)) << "'first' is no switch value";
  EXPECT_EQ(svc.GetTestGroupIntValue(nullptr, 5), 5);
  // The fallback here is "first", which is not a number, so the result is 0.
  EXPECT_EQ(svc.GetTestGroupIntValue(missing), 0);
  EXPECT_FLOAT_EQ(svc.GetTestGroupFloatValue(rate), 0.25f);
  EXPECT_FLOAT_EQ(svc.GetTestGroupFloatValue(5, "Rate", 9.0f), 0.25f);
  EXPECT_FLOAT_EQ(svc.GetTestGroupFloatValue(&missing, 9.0f), 9.0f);
  EXPECT_TRUE(svc.HasTestGroupValue(table));
  EXPECT_FALSE(svc.HasTestGroupValue(missing));

  // Filled beforehand to show that a failed read clears the output instead of leaving the old
  // value.
  std::optional<std::string> value = "stale";
  EXPECT_FALSE(svc.TryGetTestGroupStringValue(value, 4, "Ski"));
  EXPECT_EQ(value, std::nullopt);
  EXPECT_EQ(svc.GetTestGroupRawValue(3), "Ski");
  // Six draws are stored, so 5 is the last valid index. Both 6 and -1 give no value, whereas the
  // raw read of slot 3 returns its text with no prefix check.
  EXPECT_EQ(svc.GetTestGroupRawValue(6), std::nullopt);
  EXPECT_EQ(svc.GetTestGroupRawValue(-1), std::nullopt);
}

TEST_F(AbServiceTest, DrawsAreKeptAcrossLaunchesUntilAReset) {
  const AbTestEntries active = AbTestsBase::ExtractActiveEntries(Entries({{0, "A", {"a"}}, {1, "B", {"b"}}}));
  s.Start(active);
  // "kept" is offered by neither entry, so a new draw on the second launch would show at once.
  StoreDraws({"A_kept", "B_kept"});
  s.service->Save();
  s.Reopen();
  int assigned = 0;
  s.Start(active, [&] { ++assigned; });
  EXPECT_EQ(assigned, 0);
  EXPECT_EQ(s.service->saveData()->testGroupValues, (std::vector<std::string>{"A_kept", "B_kept"}));

  int reset = 0;
  s.service->OnResetAbTests = [&] { ++reset; };
  // Draws again immediately from the list given to Start. Each entry has one value, so the outcome
  // is fixed, and the new draws reach the saved text without a Save call here.
  s.service->ResetAbTests();
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(s.service->saveData()->testGroupValues, (std::vector<std::string>{"A_a", "B_b"}));
  EXPECT_NE(s.prefs->GetString(SystemService::kSaveKey).find("\"A_a\""), std::string::npos);
}

TEST(AbOverrideTest, ParseAndCheckAgainstTheActiveTests) {
  const AbTestEntries active = AbTestsBase::ExtractActiveEntries(
      Entries({{0, "Skin", {"1", "2", "3"}}, {1, "Banner", {"on"}}}));
  struct Case {
    const char* arg;
    bool parses;
    const char* errorPart;  // "" when accepted
  } cases[] = {
      {"Skin=3", true, ""},
      {"Banner=on", true, ""},
      {"Skin=7", true, "offers no value \"7\""},
      {"Hat=1", true, "no active test \"Hat\""},
      {"skin=1", true, "no active test \"skin\""},
      {"Skin", false, "PREFIX=VALUE"},
      {"=3", false, "PREFIX=VALUE"},
      {"Skin=", false, "PREFIX=VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    AbOverride o;
    const std::string parseError = ParseAbOverride(c.arg, o);
    EXPECT_EQ(parseError.empty(), c.parses);
    // Only an argument that parsed is checked against the active tests. Otherwise the parse error
    // itself is compared.
    const std::string error = c.parses ? CheckQaOverrides(active, {o}) : parseError;
    // Looks at the first character to see whether an error is expected. Searching for an empty
    // text would succeed in any message, so accepted arguments need the exact comparison below.
    if (*c.errorPart)
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
  }
  EXPECT_NE(CheckQaOverrides({}, {{"Skin", "1"}}).find("tests: none"), std::string::npos);
}

TEST_F(AbServiceTest, QaOverrideIsStoredOnFirstOpenAndOnLaterRunsAndLogged) {
  const AbTestEntries active =
      AbTestsBase::ExtractActiveEntries(Entries({{0, "A", {"a0"}}, {2, "Skin", {"1", "2", "3"}}}));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first open" : "later run");
    // The second round plants and saves "Skin_1" before reopening, so the override has to replace
    // an existing draw and not just a fresh one.
    if (run == 1) {
      StoreDraws({"A_a0", "", "Skin_1"});
      s.service->Save();
      s.Reopen();
    }
    engine::testing::LogRecorder log;
    s.service->SetQaOverrides({{"Skin", "3"}});
    s.Start(active);
    EXPECT_EQ(s.service->GetTestGroupStringValue(2, "Skin", ""), "3");
    // On first open an ordinary draw could also give 3, one of three values, so this log line is
    // what shows the override was applied.
    EXPECT_TRUE(log.contains(engine::LogType::Log, "QA override: test group 2 set to Skin_3"));
    EXPECT_NE(s.prefs->GetString(SystemService::kSaveKey).find("Skin_3"), std::string::npos);
    // The override is what the test-group user property reports.
    s.CompleteFirebase();
    s.scene->Frame();
    ASSERT_EQ(s.firebase->userProperties.size(), 3u);
    EXPECT_EQ(s.firebase->userProperties[2].second, "Skin_3");
  }
}

}  // namespace
}  // namespace services_test
