/*
 * Drives an analytics queue that feeds two outlets, Firebase and Adjust, and checks what reaches
 * each one and when. Events wait in the queue while the Firebase adapter is missing or still
 * initialising, and that wait holds back Adjust as well. Once the adapter settles, with success or
 * failure, the queue drains in order. Most tests build their own Analytics on the fixture's Adjust
 * wrapper, attach an adapter, and then move the fakes forward by hand. Adjust's fake must be told
 * to answer its ids before its event names are read.
 */
#include "services/analytics.h"

#include "services/firebase_wrapper.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

// An adapter whose flags a test sets.
class ScriptedFirebase : public IFirebaseWrapper {
 public:
  // Starts as a pending check, so a test has to flip both flags before anything is expected in
  // sent.
  bool initializing = true;
  bool ready = false;
  std::vector<std::string> sent;  // event names, then "props:<count>" for user properties

  bool Initializing() const override { return initializing; }
  bool Ready() const override { return ready; }
  void SendEvent(const Analytics::Event& e) override { sent.push_back(FirebaseWrapper::FirebaseEventName(e).value_or("<none>")); }
  void SendUserProperty(const Analytics::UserProperty& p) override { sent.push_back("props:" + std::to_string(p.Pairs.size())); }
};

class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() : s(dir.path()) {}
  // Finds the wrapper by object name and dereferences without a check, so the fixture's scene must
  // hold a "CpiKit" object carrying an AdjustWrapper.
  AdjustWrapper& wrapper() { return *s.scene->Find("CpiKit")->GetComponent<AdjustWrapper>(); }

  // Declared before s because s is built from its path; destruction runs in reverse, so the scene
  // goes before the directory.
  TempDir dir;
  ServiceScene s;
};

// The limit counts UTF-16 units, while the strings here are UTF-8 bytes. Sixty clefs are 120
// units: 49 of them make 98, and a 50th would reach 100, so the result stops at 98 instead of
// splitting a pair. With "ab" after 49 clefs, the "a" fills unit 99 and the "b" is dropped.
TEST(AnalyticsParamTest, StringValuesAreCutTo99Utf16Units) {
  const std::string e = "\xC3\xA9";            // é: 2 bytes, 1 unit
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E: 4 bytes, 2 units
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"short", "abc", "abc"},
      {"98 units", std::string(98, 'x'), std::string(98, 'x')},
      {"99 units", std::string(99, 'x'), std::string(99, 'x')},
      {"100 units", std::string(100, 'x'), std::string(99, 'x')},
      {"150 units", std::string(150, 'y'), std::string(99, 'y')},
      {"two-byte characters count one unit", repeat(e, 150), repeat(e, 99)},
      {"a pair is never split", repeat(clef, 60), repeat(clef, 49)},
      {"pairs that fit exactly", repeat(clef, 60).substr(0, 4 * 49) + "ab", repeat(clef, 49) + "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analytics::Param p("arg", c.input);
    EXPECT_EQ(p.StringValue, c.expected);
    EXPECT_EQ(p.ValueType, Analytics::ValueType::String);
    EXPECT_EQ(p.Type, Analytics::ParamType::Custom);
  }
  // The cast selects the C string constructor; a null pointer there becomes an empty value.
  EXPECT_EQ(Analytics::Param(Analytics::ParamType::LevelName, static_cast<const char*>(nullptr)).StringValue, "");
}

TEST(AnalyticsParamTest, ConstructorsPickTheValueType) {
  EXPECT_EQ(Analytics::Param("n", 5).ValueType, Analytics::ValueType::Int);
  // 2^40 does not fit in 32 bits, so this fails if the value is narrowed on its way in.
  EXPECT_EQ(Analytics::Param("n", std::int64_t{1} << 40).IntValue, std::int64_t{1} << 40);
  EXPECT_EQ(Analytics::Param("n", 0.5f).ValueType, Analytics::ValueType::Float);
  EXPECT_EQ(Analytics::Param(Analytics::ParamType::Index, 3).Type, Analytics::ParamType::Index);
  // A parameter of a predefined type carries no custom name; its type alone identifies it.
  EXPECT_EQ(Analytics::Param(Analytics::ParamType::Index, 3).CustomName, "");
}

TEST_F(AnalyticsTest, EventsQueuedBeforeTheAdapterAreSentInOrderAfterTheUserProperties) {
  Analytics analytics(&wrapper());
  for (int i = 0; i < 10; ++i) analytics.AddEvent("e" + std::to_string(i));
  // User properties are kept apart from the event queue, so the count below stays at 10.
  analytics.SetUserProperty({{"test_group_0", "A_1"}});
  EXPECT_EQ(analytics.queuedCount(), 10u);

  auto firebase = std::make_shared<ScriptedFirebase>();
  analytics.SetFirebase(firebase);
  // The adapter is attached but still initialising, so this call must neither send nor drop
  // anything.
  analytics.TrySend();
  EXPECT_TRUE(firebase->sent.empty()) << "nothing while initialising";
  EXPECT_EQ(analytics.queuedCount(), 10u);

  firebase->initializing = false;
  firebase->ready = true;
  analytics.TrySend();
  // The properties were set last but go out first, so the events that follow are already
  // attributed to the test group.
  std::vector<std::string> expected = {"props:1"};
  for (int i = 0; i < 10; ++i) expected.push_back("e" + std::to_string(i));
  EXPECT_EQ(firebase->sent, expected);
  EXPECT_EQ(analytics.queuedCount(), 0u);

  // Later events go out at once, in order, to both services.
  analytics.AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("total_play_time", 1.0)});
  EXPECT_EQ(firebase->sent.back(), "level_start");
  s.adjust->AnswerAdids();
  auto names = s.adjust->eventNames();
  // Twelve is one user_properties event, the ten queued events and level_start.
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "user_properties");
  EXPECT_EQ(names[1], "e0");
  EXPECT_EQ(names.back(), "level_start");
}

// A later set replaces the earlier one: "props:2" counts b and c, where merging would give 3.
// After the first flush the set of d is ignored, even though TrySend runs again.
TEST_F(AnalyticsTest, UserPropertiesTheLastSetBeforeTheFirstFlushIsTheOneSentOnce) {
  Analytics analytics(&wrapper());
  analytics.SetUserProperty({{"a", "1"}});
  analytics.SetUserProperty({{"b", "2"}, {"c", "3"}});
  auto firebase = std::make_shared<ScriptedFirebase>();
  firebase->initializing = false;
  firebase->ready = true;
  analytics.SetFirebase(firebase);
  analytics.TrySend();
  analytics.SetUserProperty({{"d", "4"}});
  analytics.TrySend();
  EXPECT_EQ(firebase->sent, (std::vector<std::string>{"props:2"}));
  EXPECT_TRUE(analytics.userPropertySent());
}

TEST_F(AnalyticsTest, AfterAFailedDependencyCheckEventsGoToAdjustOnly) {
  engine::testing::LogRecorder log;
  Analytics analytics(&wrapper());
  analytics.AddEvent("ov_a");
  // False asks for the real adapter, which begins its dependency check on construction and stays
  // initialising until CompleteCheck.
  auto firebase = std::make_shared<FirebaseWrapper>(false, s.firebase.get());
  analytics.SetFirebase(firebase);
  EXPECT_TRUE(firebase->Initializing());
  analytics.TrySend();
  s.adjust->AnswerAdids();
  // Adjust's ids are answered by now, so it is the pending Firebase check that holds "ov_a" back.
  EXPECT_TRUE(s.adjust->events.empty());

  s.firebase->CompleteCheck(FirebaseDependencyStatus::UnavailableMissing);
  EXPECT_FALSE(firebase->Initializing());
  EXPECT_FALSE(firebase->Ready());
  EXPECT_TRUE(log.contains(engine::LogType::Error, "Firebase Dependencies error: UnavailableMissing"));
  // No TrySend follows the check: adding "ov_b" also releases the waiting "ov_a", ahead of it.
  analytics.AddEvent("ov_b");
  s.adjust->AnswerAdids();
  EXPECT_TRUE(s.firebase->events.empty());
  EXPECT_EQ(s.adjust->eventNames(), (std::vector<std::string>{"ov_a", "ov_b"}));
  // Fatal reporting is switched on by a successful check, so a failed one must leave it off.
  EXPECT_FALSE(s.firebase->fatalReporting);
}

TEST_F(AnalyticsTest, AvailableCheckMakesFirebaseReadyAndSwitchesCrashReportingToFatal) {
  auto firebase = std::make_shared<FirebaseWrapper>(false, s.firebase.get(), 1.5);
  EXPECT_EQ(s.firebase->checksStarted, 1);
  s.firebase->CompleteCheck(FirebaseDependencyStatus::Available);
  EXPECT_TRUE(firebase->Ready());
  EXPECT_TRUE(s.firebase->fatalReporting);
}

// With the dummy flag set, no check starts and the adapter is never initialising. AddEvent can
// therefore drain the queue straight away without an explicit TrySend.
TEST_F(AnalyticsTest, DummyAdapterLetsEventsFlowAtOnceToAdjustOnly) {
  Analytics analytics(&wrapper());
  auto firebase = std::make_shared<FirebaseWrapper>(true, s.firebase.get());
  EXPECT_EQ(s.firebase->checksStarted, 0);
  EXPECT_FALSE(firebase->Initializing());
  analytics.SetFirebase(firebase);
  analytics.AddEvent("ov_x");
  EXPECT_EQ(analytics.queuedCount(), 0u);
  EXPECT_TRUE(s.firebase->events.empty());
  s.adjust->AnswerAdids();
  EXPECT_EQ(s.adjust->eventNames(), (std::vector<std::string>{"ov_x"}));
}

TEST_F(AnalyticsTest, FirebaseMappingOfNamesAndParameters) {
  FirebaseWrapper firebase(false, s.firebase.get());
  s.firebase->CompleteCheck(FirebaseDependencyStatus::Available);
  using P = Analytics::Param;
  firebase.SendEvent({Analytics::EventType::LevelStart, std::nullopt, {P("total_play_time", 2.5)}});
  firebase.SendEvent({Analytics::EventType::AppOpen, std::nullopt, {}});
  firebase.SendEvent({Analytics::EventType::LevelEnd, std::nullopt,
                      {P(Analytics::ParamType::LevelName, "L1"), P(Analytics::ParamType::Index, 4), P("n", 7)}});
  firebase.SendEvent({Analytics::EventType::Custom, std::nullopt, {P("x", 1)}});  // no name: not sent
  firebase.SendEvent({Analytics::EventType::Custom, std::string("ov_store_review"), {}});
  // Five events went in and four came out. The nameless one was sent after level_end, so indexes 0
  // and 2 below still mean level_start and level_end.
  ASSERT_EQ(s.firebase->names(), (std::vector<std::string>{"level_start", "app_open", "level_end", "ov_store_review"}));
  const auto& start = s.firebase->events[0].parameters;
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].name, "total_play_time");
  // std::get throws if the variant holds another type, so these lines check the stored type as
  // well as the value: double, string and 64-bit integer.
  EXPECT_EQ(std::get<double>(start[0].value), 2.5);
  const auto& end = s.firebase->events[2].parameters;
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0].name, "level_name");
  EXPECT_EQ(std::get<std::string>(end[0].value), "L1");
  EXPECT_EQ(end[1].name, "index");
  EXPECT_EQ(std::get<std::int64_t>(end[1].value), 4);
  EXPECT_EQ(end[2].name, "n");

  // A property with an empty value is still passed on, not skipped.
  firebase.SendUserProperty({{{"test_group_0", "A_1"}, {"test_group_1", ""}}});
  EXPECT_EQ(s.firebase->userProperties,
            (std::vector<std::pair<std::string, std::string>>{{"test_group_0", "A_1"}, {"test_group_1", ""}}));
}

TEST_F(AnalyticsTest, InitializeQueuesTheLaunchEventsWithTheVersion) {
  struct Case {
    bool firstOpen;
    std::vector<std::string> names;
  } cases[] = {{true, {"ov_first_open", "ov_session_start"}}, {false, {"ov_session_start"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstOpen);
    // A new Analytics for each case with no adapter attached, so the launch events stay in the
    // queue where they can be inspected.
    Analytics analytics(&wrapper());
    analytics.Initialize(c.firstOpen);
    EXPECT_EQ(QueueNames(analytics), c.names);
    for (auto& e : analytics.queue()) {
      ASSERT_EQ(e.Parameters.size(), 1u);
      EXPECT_EQ(e.Parameters[0].CustomName, "version");
      EXPECT_EQ(e.Parameters[0].StringValue, Analytics::ApplicationVersion());
    }
  }
}

TEST_F(AnalyticsTest, RevenueAndErrorEventsCarryTheirParametersAndRevenueGoesToAdjust) {
  Analytics analytics(&wrapper());
  analytics.AddErrorEvent("AddService.InterstitialDisplayFailed");
  analytics.AddRevenueEvent("interstitial", 0.02, std::string("net"), std::string("unit"), std::nullopt);
  ASSERT_EQ(QueueNames(analytics), (std::vector<std::string>{"ov_error", "ov_revenue"}));
  EXPECT_EQ(FindParam(analytics.queue()[0], "arg")->StringValue, "AddService.InterstitialDisplayFailed");
  EXPECT_EQ(FindParam(analytics.queue()[1], "placement")->StringValue, "interstitial");
  EXPECT_EQ(FindParam(analytics.queue()[1], "revenue")->FloatValue, 0.02);
  // Revenue reaches Adjust directly: no adapter is attached and no ids were answered, while the
  // ov_revenue event itself is still queued.
  ASSERT_EQ(s.adjust->adRevenue.size(), 1u);
  EXPECT_EQ(s.adjust->adRevenue[0].source, "applovin_max_sdk");
  EXPECT_EQ(s.adjust->adRevenue[0].currency, "USD");
  EXPECT_EQ(s.adjust->adRevenue[0].adNetwork, "net");
  EXPECT_EQ(s.adjust->adRevenue[0].adUnit, "unit");
  // The ad's own placement was absent and stays absent. The "placement" parameter above comes from
  // the first argument, "interstitial".
  EXPECT_EQ(s.adjust->adRevenue[0].adPlacement, std::nullopt);
}

}  // namespace
}  // namespace services_test
