/*
 * Checks how build settings are read from JSON and how ad keys are served from them. Parse and
 * Load return an empty string on success and an error text otherwise, and GetString gives no value
 * for a setting it cannot serve. AdKeys::Instantiate depends on global state: it returns the
 * prototype only while a registration object is alive, and the base class otherwise.
 */
#include "services/ad_keys.h"

#include "services/ad_keys_prototype.h"
#include "services/build_config.h"
#include "services_fixture.h"
#include "tests/support/log_recorder.h"

namespace services_test {
namespace {

TEST(BuildConfigTest, GetStringNamesTheMissingKey) {
  BuildConfig config;
  ASSERT_EQ(BuildConfig::Parse(R"({"save_key":"abc","n":3})", "config/build.json", config), "");
  EXPECT_EQ(config.GetString("save_key"), "abc");
  std::string error;
  EXPECT_EQ(config.GetString("missing", &error), std::nullopt);
  EXPECT_EQ(error, "config/build.json: no setting \"missing\"");
  // A number is not turned into text. The setting exists, so the error differs from the one for a
  // missing key.
  EXPECT_EQ(config.GetString("n", &error), std::nullopt);
  EXPECT_EQ(error, "config/build.json: the setting \"n\" must be a string");
  EXPECT_NE(BuildConfig::Parse("[]", "b.json", config), "");
  EXPECT_NE(BuildConfig::Load("/nonexistent/build.json", config).find("/nonexistent/build.json"), std::string::npos);
}

TEST(BuildConfigTest, TheProjectBuildSettingsHaveTheKeyForms) {
  BuildConfig config;
  ASSERT_EQ(BuildConfig::Load(DefaultBuildConfigPath(STRETCHY_SOURCE_DIR), config), "");
  // A missing setting counts as no match. Returning a plain bool also means a failed check prints
  // the expression and not the key.
  auto matches = [](const std::optional<std::string>& v, std::size_t length, const std::string& alphabet) {
    return v && v->size() == length && v->find_first_not_of(alphabet) == std::string::npos;
  };
  const std::string hex = "0123456789abcdef";
  const std::string lowerAlnum = "abcdefghijklmnopqrstuvwxyz0123456789";
  EXPECT_TRUE(matches(config.GetString(AdKeysPrototype::kMaxSdkKey), 86,
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));
  EXPECT_TRUE(matches(config.GetString(AdKeysPrototype::kMaxInterstitialAdUnitId), 16, hex));
  EXPECT_TRUE(matches(config.GetString(AdKeysPrototype::kMaxRewardedAdUnitId), 16, hex));
  EXPECT_TRUE(matches(config.GetString(AdKeysPrototype::kMaxBannerAdUnitId), 16, hex));
  EXPECT_TRUE(matches(config.GetString(AdKeysPrototype::kAdjustAppToken), 12, lowerAlnum));
}

TEST(AdKeysTest, InstantiateFallsBackToTheBaseClassWithAnError) {
  engine::testing::LogRecorder log;
  // Relies on no registration being alive at this point.
  auto keys = AdKeys::Instantiate();
  EXPECT_EQ(keys->MaxSdkKey(), std::nullopt);
  EXPECT_EQ(keys->AdjustGenericEventToken(), std::nullopt);
  EXPECT_TRUE(log.contains(engine::LogType::Error, "AdKeys の派生クラスが見当たりません。"));
}

TEST(AdKeysTest, ThePrototypeServesTheBuildSettingsWhileRegistered) {
  const std::string secret = "SECRET-sdk-key-value";
  BuildConfig config;
  ASSERT_EQ(BuildConfig::Parse(R"({"max_sdk_key":")" + secret + R"(","adjust_app_token":"tok"})", "build.json", config), "");
  engine::testing::LogRecorder log;
  {
    // Holding this object keeps the prototype registered. The inner scope ends it before the last
    // check.
    auto registration = AdKeysPrototype::Register(config);
    auto keys = AdKeys::Instantiate();
    EXPECT_EQ(keys->MaxSdkKey(), secret);
    EXPECT_EQ(keys->AdjustAppToken(), "tok");
    // Neither of these two tokens is in the settings, yet they come back as empty strings, while
    // the purchase token and the banner unit give no value at all.
    EXPECT_EQ(keys->AdjustGenericEventToken(), "");
    EXPECT_EQ(keys->AdjustSessionStartEventToken(), "");
    EXPECT_EQ(keys->AdjustPurchaseEventToken(), std::nullopt);
    EXPECT_EQ(keys->MaxBannerAdUnitId(), std::nullopt);
    EXPECT_TRUE(log.contains(engine::LogType::Error, "no setting \"max_banner_ad_unit_id\""));
  }
  // Goes through everything logged so far, including the missing-setting error, to make sure no
  // message contains the key.
  for (const auto& entry : log.entries()) EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
  // Emptied so that the error below can only come from the next Instantiate.
  log.clear();
  AdKeys::Instantiate();
  EXPECT_TRUE(log.contains(engine::LogType::Error, "AdKeys の派生クラスが見当たりません。")) << "unregistered again";
}

}  // namespace
}  // namespace services_test
