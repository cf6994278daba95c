/*
 * Checks how a device description is read from JSON, how language codes become names, and how
 * fingers get small pointer ids. Parsing starts from a set of defaults and returns either a full
 * profile or an error text, so the table compares whole profiles for good input and looks for a
 * telling fragment of the message for bad input. The pointer id test is one sequence on a single
 * object, so its calls depend on their order.
 */
#include <gtest/gtest.h>

#include "engine/platform/device_profile.h"
#include "engine/platform/pointer_ids.h"

namespace engine {
namespace {

TEST(DeviceProfile, ParsesOverDefaults) {
  const DeviceProfile defaults = HeadlessDeviceProfile();
  DeviceProfile phone;
  phone.screen = {1080, 2400};
  phone.dpi = 420;
  phone.refreshNumerator = 60000;
  phone.refreshDenominator = 1001;
  phone.language = "Japanese";
  phone.reachable = true;
  phone.vibrator = true;
  // This copy differs from the defaults in two fields only, so the matching row also proves that
  // the keys it leaves out were not touched.
  DeviceProfile offline = defaults;
  offline.reachable = false;
  offline.dpi = 320.5f;

  struct Case {
    const char* name;
    const char* text;
    std::optional<DeviceProfile> want;  // empty: an error
    const char* errorMentions = "";
  };
  const Case cases[] = {
      {"good file",
       R"({"screen": [1080, 2400], "dpi": 420, "refresh_rate": [60000, 1001], "language": "Japanese",
           "reachable": true, "vibrator": true})",
       phone},
      {"empty object keeps every default", "{}", defaults},
      {"missing keys keep their defaults", R"({"reachable": false, "dpi": 320.5})", offline},
      {"unknown key", R"({"dpi": 420, "colour": "red"})", std::nullopt, "\"colour\""},
      {"screen of the wrong type", R"({"screen": "1080x2400"})", std::nullopt, "\"screen\""},
      {"screen with one number", R"({"screen": [1080]})", std::nullopt, "\"screen\""},
      {"negative screen", R"({"screen": [-1, 100]})", std::nullopt, "\"screen\""},
      {"dpi as a string", R"({"dpi": "420"})", std::nullopt, "\"dpi\""},
      {"fractional refresh", R"({"refresh_rate": [59.9, 1]})", std::nullopt, "\"refresh_rate\""},
      {"language as a number", R"({"language": 7})", std::nullopt, "\"language\""},
      {"vibrator as a number", R"({"vibrator": 1})", std::nullopt, "\"vibrator\""},
      {"not an object", R"([1, 2])", std::nullopt, "object"},
      {"not JSON", R"({"dpi": )", std::nullopt, "JSON"},
      {"dpi too large for a double", R"({"dpi": 1e400})", std::nullopt, "line 1, column 9: number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeviceProfileParse r = ParseDeviceProfile(c.text, defaults);
    if (c.want) {
      // Stop here on a failed parse, because the next line reads the optional's value.
      ASSERT_TRUE(r.profile) << r.error;
      EXPECT_EQ(*r.profile, *c.want);
    } else {
      EXPECT_FALSE(r.profile);
      EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
    }
  }
  // The rate is kept as a fraction: 60000 / 1001 is about 59.94, which a whole number could not
  // hold.
  EXPECT_NEAR(phone.refreshRate(), 59.94, 0.001);
}

TEST(DeviceProfile, FileErrorsNameTheFile) {
  const DeviceProfileParse r = LoadDeviceProfile("/nonexistent/phone.json", HeadlessDeviceProfile());
  EXPECT_FALSE(r.profile);
  EXPECT_NE(r.error.find("/nonexistent/phone.json"), std::string::npos);
}

TEST(DeviceProfile, LanguageNames) {
  struct Case {
    const char* code;
    const char* name;
  };
  // Only the language part counts, and the region may follow either a hyphen or an underscore.
  // Codes that are not known give "Unknown" and not an error.
  const Case cases[] = {{"ja", "Japanese"}, {"en-US", "English"}, {"pt_BR", "Portuguese"}, {"xx", "Unknown"}, {"", "Unknown"}};
  for (const Case& c : cases) EXPECT_EQ(LanguageNameOf(c.code), c.name) << c.code;
}

TEST(FingerPointerIds, FirstFingerIsPrimaryAndIdsAreReused) {
  FingerPointerIds ids;
  EXPECT_EQ(ids.Press(101), 0);
  EXPECT_EQ(ids.Press(202), 1);
  EXPECT_EQ(ids.Press(101), 0) << "a finger already down keeps its id";
  EXPECT_EQ(ids.Press(303), 2);
  // Release returns the id that was freed, so the caller can still tell which pointer went up.
  EXPECT_EQ(ids.Release(101), 0);
  EXPECT_EQ(ids.Find(101), -1);
  // Letting one finger go must not renumber the others.
  EXPECT_EQ(ids.Find(303), 2);
  EXPECT_EQ(ids.Press(404), 0) << "the lowest free id";
  EXPECT_EQ(ids.Release(999), -1);
  // The fingers still down are 202, 303 and 404, with ids 1, 2 and 0. The failed release of 999
  // must not change the count.
  EXPECT_EQ(ids.downCount(), 3);
}

}  // namespace
}  // namespace engine
