// One save of the player's record with 11 owned hands, and one load of it.
#include <benchmark/benchmark.h>

#include "game/data/hand_master.h"
#include "game/data/user_data.h"
#include "services/hybrid_casual/local_save_data_utility.h"
#include "tools/testing/asset_dir.h"

namespace {

using Orvane::HybridCasual::LocalSaveDataUtility;

UserData FullRecord() {
  RegisterUserDataTypes();
  UserData u;
  u.level = 512;
  u.killCount = 123456;
  for (auto& h : MasterData().hands) u.handNames.push_back(h->name);
  // The last hand added becomes the current one, so the master data must hold at least one hand:
  // back() has no valid result on an empty list.
  u.handName = u.handNames.back();
  u.skippedHandNames = {"HandToy"};
  return u;
}

void BM_SaveUserData(benchmark::State& state) {
  testing_support::AssetDir dir;
  LocalSaveDataUtility::SetDirectory(dir.root());
  // Built once ahead of the loop, so the timed part is Save() alone.
  const UserData u = FullRecord();
  for (auto _ : state) u.Save();
}
BENCHMARK(BM_SaveUserData)->Unit(benchmark::kMicrosecond);

void BM_LoadUserData(benchmark::State& state) {
  testing_support::AssetDir dir;
  LocalSaveDataUtility::SetDirectory(dir.root());
  // Written after the directory is set and before timing starts, so each pass has a record to
  // load.
  FullRecord().Save();
  for (auto _ : state) {
    // A fresh record per pass keeps one load's hand names out of the next; its construction and
    // destruction count towards the time.
    UserData u;
    benchmark::DoNotOptimize(LocalSaveDataUtility::TryLoad(UserData::_fileName, UserData::_key, u));
  }
}
BENCHMARK(BM_LoadUserData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
