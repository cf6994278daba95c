// FpsView: the frame-time overlay of the debug menu. Each frame it folds the unscaled frame time
// into two running averages, a plain one and one of the frame times to the power `spikePower`
// (whose root is dominated by the slowest frames), and while shown writes them with the render
// size, the render density and the interstitial timer into its DebugText.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "services/debug/debug_text.h"

namespace Orvane::HyperCasual {

class SystemService;

class FpsView : public engine::Component {
 public:
  engine::Ref<DebugText> text;
  float spikePower = 8;
  float interpolation = 0.05f;
  // Running averages of the frame time and of its power; they start at a 60 Hz frame.
  float frameTime = 1.0f / 60;
  float frameTimePowered = 0;

  void Show(SystemService& systemService);
  void Hide();
  // Its text graphic is enabled.
  bool Visible() const;

  // Folds one frame time into the averages (what each frame does with the unscaled delta).
  void Sample(float dt);
  // Frames per second of the plain average and of the power mean.
  float AverageFps() const;
  float SpikeFps() const;
  // The overlay's text for the current averages.
  std::string Describe() const;

  static void Reflect(engine::TypeBuilder<FpsView>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<SystemService> systemService_;
};

}  // namespace Orvane::HyperCasual
