/*
 * Checks how analytics events, user properties, purchases and attribution become calls on a fake
 * Adjust SDK. ManualStart configures the SDK; mirrored events and the attribution are then held
 * until AnswerAdids delivers the device id, so tests look at the result before and after that
 * answer. Events given by token and purchases go out at once. The text tests need no scene and
 * check the formats that the parameters and the attribution log rely on.
 */
#include "services/adjust_wrapper.h"

#include "services/ad_keys_prototype.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

class AdjustWrapperTest : public ::testing::Test {
 protected:
  AdjustWrapperTest() : s(dir.path()) {
    BuildConfig config;
    // Parse returns an error text, so an empty string means the config was read.
    EXPECT_EQ(BuildConfig::Parse(R"({"adjust_app_token":"abcdefgh1234"})", "build.json", config), "");
    keys = AdKeysPrototype::Register(config);
    s.kit->setEnabled(false);  // the adapter is driven by the test alone
  }
  // The adapter sits on the scene's CpiKit object. The result is dereferenced unchecked, so this
  // is only valid while that object exists.
  AdjustWrapper& wrapper() { return *s.scene->Find("CpiKit")->GetComponent<AdjustWrapper>(); }

  // The order matters: the scene is built from the directory's path, and as members are destroyed
  // in reverse, the key registration goes first and the directory last.
  TempDir dir;
  ServiceScene s;
  AdKeys::Registration keys;
};

// The text has a fixed number of decimals and no exponent, even for 1e6. 0.016 has no exact binary
// value, but its error starts at the 19th decimal, so the text still ends in zeros.
TEST(AdjustWrapperTextTest, FloatTextHas18Decimals) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.500000000000000000"},
      {0, "0.000000000000000000"},
      {-2.25, "-2.250000000000000000"},
      {16.0 / 1000.0, "0.016000000000000000"},
      {1e6, "1000000.000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AdjustWrapper::FloatText(c.value), c.text);
  }
}

TEST(AdjustWrapperTextTest, AttributionTextListsEveryFieldInOrder) {
  AdjustWrapper::AttributionInfo info;
  info.AdId = "id";
  info.Network = "Organic";
  info.CostAmount = 1.5;
  EXPECT_EQ(info.ToString(),
            "[AttributeionInfo]\n\tAdId: id\n\tNetwork: Organic\n\tAdGroup: \n\tCampaign: \n\tCreative: \n"
            "\tClickLabel: \n\tTrackerName: \n\tTrackerToken: \n\tCostType: \n\tCostAmount: 1.5\n"
            "\tCostCurrency: \n\tFbInstallReferrer: \n");
  // Fields without a value are still listed, as empty text; an absent cost is the exception and
  // prints as 0.
  info.CostAmount.reset();
  EXPECT_NE(info.ToString().find("\tCostAmount: 0\n"), std::string::npos);
}

TEST_F(AdjustWrapperTest, StartConfiguresTheSdkAndSkipsTheEmptySessionToken) {
  wrapper().ManualStart();
  ASSERT_TRUE(s.adjust->config);
  EXPECT_EQ(s.adjust->config->appToken, "abcdefgh1234");
  EXPECT_TRUE(s.adjust->config->production);
  EXPECT_TRUE(s.adjust->config->costDataInAttribution);
  EXPECT_TRUE(s.adjust->events.empty());
}

TEST_F(AdjustWrapperTest, MirroredEventCarriesNameDeviceIdAndParameterTexts) {
  wrapper().ManualStart();
  using P = Analytics::Param;
  // The parameter with the empty name is dropped, and those given by type get a text name such as
  // level_name. The event name and device id come first, then the rest in the order given, with
  // 0.5 written to 18 decimals and 3 as a plain integer.
  wrapper().SendEvent(Analytics::Event{Analytics::EventType::LevelEnd, std::nullopt,
                                       {P("level_time", 0.5), P("count", 3), P("", 1), P(Analytics::ParamType::LevelName, "L2"),
                                        P(Analytics::ParamType::Index, 9), P("s", "text")}});
  EXPECT_TRUE(s.adjust->events.empty()) << "waits for the device id";
  s.adjust->AnswerAdids("dev-7");
  ASSERT_EQ(s.adjust->events.size(), 1u);
  const AdjustEvent& e = s.adjust->events[0];
  EXPECT_EQ(e.token, std::string());  // the game's generic token is empty
  using Pair = std::pair<std::string, std::optional<std::string>>;
  EXPECT_EQ(e.callbackParameters, (std::vector<Pair>{{"event_name", "level_end"},
                                                     {"adid", "dev-7"},
                                                     {"level_time", "0.500000000000000000"},
                                                     {"count", "3"},
                                                     {"level_name", "L2"},
                                                     {"index", "9"},
                                                     {"s", "text"}}));
}

TEST_F(AdjustWrapperTest, EventNamesAndAbsentDeviceId) {
  wrapper().ManualStart();
  wrapper().SendEvent(Analytics::Event{Analytics::EventType::AppOpen, std::nullopt, {}});
  wrapper().SendEvent(Analytics::Event{Analytics::EventType::LevelStart, std::nullopt, {}});
  // A custom event without a name is still sent, under an empty event name.
  wrapper().SendEvent(Analytics::Event{Analytics::EventType::Custom, std::nullopt, {}});
  wrapper().SendUserProperty({{{"test_group_0", "Skin_3"}}});
  // An answer without an id releases the held events too, in the order they were sent; they just
  // carry no adid value.
  s.adjust->AnswerAdids(std::nullopt);
  EXPECT_EQ(s.adjust->eventNames(), (std::vector<std::string>{"app_open", "level_start", "", "user_properties"}));
  EXPECT_EQ(FakeAdjustSdk::Param(s.adjust->events[0], "adid"), std::nullopt);
  EXPECT_EQ(FakeAdjustSdk::Param(s.adjust->events[3], "test_group_0"), "Skin_3");
}

TEST_F(AdjustWrapperTest, EngagementTimerWithEmptyTokenSendsNothingAndKeepsTheRemainder) {
  wrapper().ManualStart();
  wrapper().engagementEventInterval = 1.0f;
  s.scene->time().setClock(std::make_unique<engine::FixedStepClock>(0.25));
  // Frame advances the clock and ManualUpdate then adds that step. Six steps of 0.25 s make 1.5 s;
  // one interval of 1 s is taken off and 0.5 s remains. The interval is used up even though the
  // empty token means nothing is sent.
  for (int i = 0; i < 6; ++i) {
    s.scene->Frame();
    wrapper().ManualUpdate();
  }
  EXPECT_FLOAT_EQ(wrapper().engagementTime(), 0.5f);
  EXPECT_TRUE(s.adjust->events.empty());
}

TEST_F(AdjustWrapperTest, TokenEventsAreSkippedWhenTheTokenIsEmptyOrAbsent) {
  // The explicit optional selects the overload that takes a token. It needs neither ManualStart
  // nor a device id, so the third call reaches the SDK at once and without callback parameters.
  wrapper().SendEvent(std::optional<std::string>());
  wrapper().SendEvent(std::optional<std::string>(""));
  wrapper().SendEvent(std::optional<std::string>("tok123"));
  ASSERT_EQ(s.adjust->events.size(), 1u);
  EXPECT_EQ(s.adjust->events[0].token, "tok123");
  EXPECT_TRUE(s.adjust->events[0].callbackParameters.empty());
  wrapper().SendPurchaseEvent(1.99, "EUR");
  EXPECT_EQ(s.adjust->events.back().revenue, 1.99);
  EXPECT_EQ(s.adjust->events.back().currency, "EUR");
}

TEST_F(AdjustWrapperTest, AttributionIsKeptWithTheDeviceIdAndLogged) {
  engine::testing::LogRecorder log;
  wrapper().ManualStart();
  AdjustAttribution a;
  a.network = "Organic";
  a.trackerToken = "trk";
  // ManualStart put this callback into the config; the test calls it in place of the SDK. The
  // attribution is held back because its AdId comes from the device id answer, not from the SDK's
  // attribution.
  s.adjust->config->onAttributionChanged(a);
  EXPECT_EQ(wrapper().Attribution(), nullptr) << "needs the device id first";
  s.adjust->AnswerAdids("dev-9");
  ASSERT_NE(wrapper().Attribution(), nullptr);
  EXPECT_EQ(wrapper().Attribution()->AdId, "dev-9");
  EXPECT_EQ(wrapper().Attribution()->Network, "Organic");
  EXPECT_EQ(wrapper().Attribution()->TrackerToken, "trk");
  // A cost the SDK did not give stays absent in the kept record, although its text form prints 0.
  EXPECT_EQ(wrapper().Attribution()->CostAmount, std::nullopt);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "[AttributeionInfo]\n\tAdId: dev-9\n\tNetwork: Organic\n"));
}

}  // namespace
}  // namespace services_test
