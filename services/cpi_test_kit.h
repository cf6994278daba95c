// CpiTestKit: the boot component. At scene start it creates the analytics queue and starts the
// attribution adapter, queuing the launch events; the system service later takes both over
// (ReleaseInnerServices). It keeps its own small record (play time, level index) in the preference
// store. CpiTestKitLauncher creates the kit from its object template when none exists yet.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "services/adjust_wrapper.h"
#include "services/analytics.h"

namespace Orvane::HyperCasual {

class CpiTestKit : public engine::Component {
 public:
  static constexpr const char* kSaveKey = "Orvane.HyperCasual.CpiTestKit.SaveData";
  static constexpr const char* kPrefabPath = "Orvane/HyperCasual/Prefabs/CpiKit";

  enum class State { NotStarted = 0, Ready = 1, Released = 2 };

  struct SaveData {
    double totalPlayTime = 0;
    int levelIndex = 0;
    static void Reflect(engine::TypeBuilder<SaveData>& t);
  };

  // Set on the object template.
  engine::Ref<AdjustWrapper> adjust;

  static void Reflect(engine::TypeBuilder<CpiTestKit>& t);

  State state() const { return state_; }
  const std::optional<SaveData>& saveData() const { return saveData_; }
  Analytics* analytics() const { return analytics_.get(); }

  // The kit's start; does nothing unless the state is NotStarted.
  void StartKit();

  struct InnerServices {
    engine::Ref<AdjustWrapper> adjust;
    std::unique_ptr<Analytics> analytics;
  };
  // Starts the kit when needed, hands over the adapter and the queue, and becomes Released.
  InnerServices ReleaseInnerServices();

  // The platform's pause and resume: saves the record each time.
  void OnApplicationPause(bool paused);
  void Save();

 protected:
  void Start() override { StartKit(); }
  void Update() override;

 private:
  std::unique_ptr<Analytics> analytics_;
  State state_ = State::NotStarted;
  std::optional<SaveData> saveData_;
  double levelStartTime_ = 0;  // real time of the kit's own level start
  double suspendTime_ = 0;     // real time of the last pause
};

class CpiTestKitLauncher : public engine::Component {
 protected:
  void Start() override;
};

}  // namespace Orvane::HyperCasual
