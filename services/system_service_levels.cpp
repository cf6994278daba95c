// SystemService: level telemetry and play time.
#include "engine/core/debug.h"
#include "services/number_text.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

namespace {
// A period shorter than this (seconds) is not evaluated for quality.
constexpr float kMinEvaluatedPeriod = 8;
}  // namespace

// The logged average is in milliseconds; a period without frames gives a non-finite value, which
// is logged and sent as it is.
std::string SystemService::LevelLogText(const char* head) const {
  const double avgMs = static_cast<double>(levelTime_) * 1000.0 / levelFrames_;
  return head + FixedText(levelTime_, 3) + " avgFrameTime=" + FixedText(avgMs, 2);
}

// The event's average is in seconds, computed in single precision.
std::vector<Analytics::Param> SystemService::LevelParameters() const {
  const float avg = levelTime_ / static_cast<float>(levelFrames_);
  return {Analytics::Param("level_time", static_cast<double>(levelTime_)),
          Analytics::Param("avg_frame_time", static_cast<double>(avg)),
          Analytics::Param("total_play_time", TotalPlayTime())};
}

void SystemService::OnLevelStart(bool sendEvent) {
  if (levelTime_ >= kMinEvaluatedPeriod) {
    TryChangeResolution(static_cast<double>(levelTime_) * 1000.0 / levelFrames_);
    engine::Debug::Log(LevelLogText("LevelStart: t="));
  }
  levelTime_ = 0;
  levelFrames_ = 0;
  if (sendEvent && analytics_)
    analytics_->AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("total_play_time", TotalPlayTime())});
  Save();
}

void SystemService::OnLevelEnd(bool sendEvent) {
  engine::Debug::Log(LevelLogText("LevelEnd: t="));
  if (sendEvent && analytics_) analytics_->AddEvent(Analytics::EventType::LevelEnd, LevelParameters());
}

void SystemService::OnPastLevelEnd(bool sendEvent) {
  engine::Debug::Log(LevelLogText("LevelEnd: t="));
  if (sendEvent && analytics_) analytics_->AddEvent(std::string("ov_past_level_end"), LevelParameters());
}

void SystemService::OnLevelFail(bool sendEvent) {
  engine::Debug::Log(LevelLogText("LevelFail: t="));
  if (sendEvent && analytics_) analytics_->AddEvent(std::string("ov_level_fail"), LevelParameters());
}

void SystemService::OnPastLevelFail(bool sendEvent) {
  engine::Debug::Log(LevelLogText("LevelFail: t="));
  if (sendEvent && analytics_) analytics_->AddEvent(std::string("ov_past_level_fail"), LevelParameters());
}

}  // namespace Orvane::HyperCasual
