// Local stand-in of the platform's in-app review service. The request and the launch each answer
// a configured game-clock delay later, with a configured error code (0 for none); nothing is shown.
// Each call and answer is appended to <sdk folder>/store_review.jsonl. Answers run on the main
// thread, at frame begin.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/core/scene_system.h"
#include "engine/core/time.h"
#include "services/sdk/json_lines.h"
#include "services/sdk/sdk_settings.h"
#include "services/sdk/store_review_sdk.h"

namespace Orvane::HyperCasual {

class LocalStoreReviewSdk final : public engine::SceneSystem, public IStoreReviewSdk {
 public:
  LocalStoreReviewSdk(const std::filesystem::path& sdkFolder, StoreReviewSdkSettings settings, engine::Time& time);

  void RequestReviewFlow(std::function<void(int error, std::shared_ptr<ReviewInfo> info)> onDone) override;
  void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, std::function<void(int error)> onDone) override;

  void OnFrameBegin() override;

  const std::filesystem::path& recordFile() const { return record_.file(); }

 private:
  struct Pending {
    double due;
    std::function<void()> deliver;
  };

  StoreReviewSdkSettings settings_;
  engine::Time& time_;
  JsonLinesFile record_;
  std::vector<Pending> pending_;
  int lastFlow_ = 0;
};

}  // namespace Orvane::HyperCasual
