/*
 * Exercises the player's save record from its bytes on disk to the decisions made from it. The
 * fixture points the save utility at a scratch folder, where UserData::Save and Load work on
 * user_data.txt while the tests read, spoil or block that same file directly. That covers the
 * scrambled layout, the repair of bad values, the setting aside of unreadable files, failed writes
 * and the move from old preference keys. The last two tests use no files: they check a record
 * against a hand catalogue and then which hand is offered as a reward.
 */
#include "game/data/user_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/file_io.h"
#include "game/data/reward_hand.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

using Orvane::HybridCasual::LocalSaveDataUtility;

namespace {

struct UserDataTest : ::testing::Test {
  testing_support::AssetDir dir;  // a scratch data folder
  // Built from `dir`, so it has to stay declared after it.
  engine::PlayerPrefs prefs{dir.root() / "prefs.json"};
  UserDataTest() {
    RegisterUserDataTypes();
    // The directory is a static setting shared by the whole process, so it is set anew for each
    // test's own folder.
    LocalSaveDataUtility::SetDirectory(dir.root());
  }
  std::filesystem::path file() const { return dir.root() / "user_data.txt"; }
  // Dereferences the read result without a check, so the file has to exist when this is called.
  std::string bytes() const { return *engine::ReadFile(file()); }
  // Undoes the scrambling without the utility's own code, so that a mistake made alike in writing
  // and reading would still show. Bytes 0 to 3 are the salt; each later byte is XORed with a key
  // byte, repeating every 8, and a salt byte, repeating every 4. For i = 13, j = 9 % 8 = 1, which
  // picks _key[1] and salt byte 1.
  std::string Unscramble() const {
    const std::string b = bytes();
    std::string text;
    for (std::size_t i = 4; i < b.size(); ++i) {
      const std::size_t j = (i - 4) % 8;
      text += static_cast<char>(b[i] ^ UserData::_key[j] ^ static_cast<std::uint8_t>(b[j % 4]));
    }
    return text;
  }
};

}  // namespace

TEST_F(UserDataTest, FileLayoutIsSaltThenScrambledCompactJson) {
  UserData u;
  u.handName = "HandCat";
  u.level = 3;
  u.handNames = {"HandPunch", "HandCat"};
  u.Save();
  // Compared as an exact string, so member order, the absence of spaces, and members left at their
  // defaults all matter: the empty list is written as [] and not left out.
  const std::string json =
      R"({"handName":"HandCat","level":3,"version":1,"killCount":0,"handNames":["HandPunch","HandCat"],"skippedHandNames":[]})";
  EXPECT_EQ(Unscramble(), json);
  EXPECT_EQ(bytes().size(), json.size() + 4);

  const std::string first = bytes();
  u.Save();
  EXPECT_NE(bytes().substr(0, 4), first.substr(0, 4)) << "a fresh salt each save (1 in 2^32 to fail)";

  // The layout by hand: salt 0x04030201 stored little-endian.
  const std::string s = LocalSaveDataUtility::Scramble("AB", UserData::_key, 0x04030201);
  // Four salt bytes and two of text. The second text byte pairs key byte 1 with salt byte 1, which
  // is 0x02 in little-endian order.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x01);
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 0x04);
  EXPECT_EQ(static_cast<unsigned char>(s[4]), 'A' ^ UserData::_key[0] ^ 0x01);
  EXPECT_EQ(static_cast<unsigned char>(s[5]), 'B' ^ UserData::_key[1] ^ 0x02);
}

TEST_F(UserDataTest, LoadRoundTripsAndFixesNegativeLevels) {
  UserData u;
  u.level = -3;
  u.killCount = 9;
  u.Save();
  const UserData loaded = UserData::Load(prefs);
  EXPECT_EQ(loaded.level, 0);
  EXPECT_EQ(loaded.killCount, 9);
  // Reads the file directly instead of going through Load again, to see what the first Load left
  // on disk.
  UserData again;
  ASSERT_TRUE(LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, again));
  EXPECT_EQ(again.level, 0) << "saved back at once";
}

TEST_F(UserDataTest, UnreadableFilesStartANewRecordAndAreKeptAside) {
  // The spoilers receive the fixture as a parameter, so the lambdas in the table capture nothing.
  struct Case {
    const char* name;
    std::function<void(const UserDataTest&)> spoil;
  };
  const Case cases[] = {
      {"another build's key",
       [](const UserDataTest& t) {
         // The JSON is well formed and this key has 8 bytes as well; only its value differs, so
         // the unscrambled text turns into garbage.
         const std::string other = LocalSaveDataUtility::Scramble(R"({"level":77})", {'o', 't', 'h', 'e', 'r', 'k', 'e', 'y'}, 5);
         engine::WriteFileAtomic(t.file(), other);
       }},
      {"shorter than a salt", [](const UserDataTest& t) { engine::WriteFileAtomic(t.file(), "ab"); }},
      {"a record of version 0",
       [](const UserDataTest& t) {
         // Right key and valid JSON: this record is turned down for its version alone.
         engine::WriteFileAtomic(t.file(), LocalSaveDataUtility::Scramble(R"({"level":77,"version":0})", UserData::_key, 9));
       }},
      {"scrambled text that is not JSON",
       [](const UserDataTest& t) {
         engine::WriteFileAtomic(t.file(), LocalSaveDataUtility::Scramble(R"({"level":3,)", UserData::_key, 9));
       }},
      {"a number too large for a double",
       [](const UserDataTest& t) {
         // A double ends near 1.8e308, so 1e400 doesn't fit. The whole record is refused, and the
         // readable level of 3 is not kept either.
         engine::WriteFileAtomic(t.file(), LocalSaveDataUtility::Scramble(R"({"level":3,"killCount":1e400})", UserData::_key, 9));
       }},
      {"wrongly typed level",
       [](const UserDataTest& t) {
         engine::WriteFileAtomic(t.file(), LocalSaveDataUtility::Scramble(R"({"level":"x"})", UserData::_key, 9));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the folder so that a .corrupt file from the previous case can't pass for this one's.
    // It is made again at the same path, where the save utility still looks.
    std::filesystem::remove_all(dir.root());
    std::filesystem::create_directories(dir.root());
    c.spoil(*this);
    // Taken before Load, which puts a new record in the place of these bytes.
    const std::string spoiled = bytes();
    std::vector<std::string> reported;
    // The hook is static and its lambda refers to the local `reported`, so it has to be cleared
    // before that vector goes out of scope at the end of the pass.
    LocalSaveDataUtility::reportException = [&](const std::string& m) { reported.push_back(m); };
    const UserData u = UserData::Load(prefs);
    LocalSaveDataUtility::reportException = nullptr;
    EXPECT_EQ(u.level, 0);
    EXPECT_EQ(*engine::ReadFile(dir.root() / "user_data.txt.corrupt"), spoiled) << "the player's bytes survive";
    UserData fresh;
    EXPECT_TRUE(LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, fresh));
    // The number of reports is left unchecked for the old version; the other cases have to report
    // exactly once.
    if (std::string(c.name) != "a record of version 0") {
      EXPECT_EQ(reported.size(), 1u);
    }
  }
}

TEST_F(UserDataTest, FailedSavesAreToldOnceKeepTheOldFileAndTheNextSaveTriesAgain) {
  UserData u;
  u.level = 4;
  u.Save();
  const std::string saved = bytes();
  // A directory sitting at the temporary path stops the atomic write before it can replace the
  // real file.
  std::filesystem::create_directories(engine::AtomicWriteTempPath(file()));  // no write gets through
  engine::testing::LogRecorder log;
  ::testing::internal::CaptureStderr();
  for (int level : {5, 6, 7}) {
    u.level = level;
    u.Save();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // rfind with position 0 matches only at the start, so this is a prefix test; the reason after
  // the colon may vary.
  EXPECT_EQ(err.rfind("[error] could not save user_data.txt: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "told once, not at every save: " << err;
  EXPECT_EQ(log.count(engine::LogType::Error), 1);
  EXPECT_EQ(bytes(), saved) << "the old save stays whole";

  // Unblocks the write. The next save then has to store level 8 and log that saving works again.
  std::filesystem::remove(engine::AtomicWriteTempPath(file()));
  u.level = 8;
  u.Save();
  UserData reread;
  ASSERT_TRUE(LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, reread));
  EXPECT_EQ(reread.level, 8);
  EXPECT_TRUE(log.contains(engine::LogType::Log, "user_data.txt is saved again"));
}

TEST_F(UserDataTest, OldPreferenceKeysMoveIntoANewRecordOnce) {
  prefs.SetInt("levelIndex", 12);
  prefs.SetInt("killCount", 340);
  // No save file exists in this folder yet, so the values come from the old preference keys, which
  // are removed once taken over.
  const UserData u = UserData::Load(prefs);
  EXPECT_EQ(u.level, 12);
  EXPECT_EQ(u.killCount, 340);
  EXPECT_FALSE(prefs.HasKey("levelIndex"));
  EXPECT_FALSE(prefs.HasKey("killCount"));
  // A second store opened on the same file shows what is on disk, not just what `prefs` holds in
  // memory.
  engine::PlayerPrefs reread(dir.root() / "prefs.json");
  EXPECT_FALSE(reread.HasKey("levelIndex")) << "the store was written";
}

TEST(UserDataValidateTest, HandsFollowTheCatalogue) {
  HandUnlockOrderData table;
  table._hands = {std::make_shared<HandMaster>(HandMaster{"HandCat", 5, -1}),
                  std::make_shared<HandMaster>(HandMaster{"HandPunch", -1, -1})};
  const MasterData master(table);
  UserData u;
  // A repeated hand and one the catalogue doesn't know: the first occurrences stay in their order
  // and the rest go. The selected hand is unknown too, and ends up as the first one left.
  u.handNames = {"HandCat", "HandPunch", "HandCat", "HandGone"};
  u.handName = "HandGone";
  u.Validate(master);
  EXPECT_EQ(u.handNames, (std::vector<std::string>{"HandCat", "HandPunch"}));
  EXPECT_EQ(u.handName, "HandCat");

  // A new record checked against the default catalogue still ends with one owned and selected
  // hand.
  UserData fresh;
  fresh.Validate(MasterData());
  EXPECT_EQ(fresh.handNames, (std::vector<std::string>{"HandPunch"}));
  EXPECT_EQ(fresh.handName, "HandPunch");
}

TEST(RewardHandTest, ChoiceTable) {
  struct Case {
    const char* name;
    std::vector<HandMaster> catalogue;  // empty: the built-in one
    int level;
    std::vector<std::string> owned, skipped;
    bool rewardedReady;
    const char* offered;  // nullptr: nothing
    bool ad;
  };
  // The two numbers of a hand are its level for a free offer and for one by advertisement, with -1
  // for no such offer. A level counts as passed when it is below the user's: 50 < 51 offers
  // HandToy, 50 < 50 doesn't. At level 30 both A (20) and B (10) are free and B has the lower
  // level; C's advertisement level of 1 has passed too, but free hands come first.
  const Case cases[] = {
      {"index 50 completed", {}, 51, {"HandPunch"}, {}, true, "HandToy", true},
      {"index 49 completed: 50 < 50 fails", {}, 50, {"HandPunch"}, {}, true, nullptr, false},
      {"no advertisement ready", {}, 51, {"HandPunch"}, {}, false, nullptr, false},
      {"skipped and owned are passed over", {}, 160, {"HandPunch", "HandToy"}, {"HandCat"}, true, "HandSpike", true},
      {"free before advertisement, lowest level first",
       {{"A", 20, -1}, {"B", 10, -1}, {"C", -1, 1}}, 30, {}, {}, true, "B", false},
      {"the next free one after B is owned", {{"A", 20, -1}, {"B", 10, -1}}, 31, {"B"}, {}, false, "A", false},
      {"a level of -2 counts as passed from 0", {{"A", -2, -1}}, 0, {}, {}, false, "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MasterData master;
    // An empty list in the case leaves the hands that MasterData starts with.
    if (!c.catalogue.empty()) {
      master.hands.clear();
      for (auto& h : c.catalogue) master.hands.push_back(std::make_shared<HandMaster>(h));
    }
    UserData user;
    user.level = c.level;
    user.handNames = c.owned;
    user.skippedHandNames = c.skipped;
    auto offer = ChooseRewardHand(master, user, c.rewardedReady);
    if (!c.offered) {
      EXPECT_EQ(offer, nullptr);
      // Nothing was due, so there is no offer whose fields could be checked.
      continue;
    }
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->handMaster->name, c.offered);
    EXPECT_EQ(offer->ad, c.ad);
  }
}
