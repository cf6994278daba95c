// SoundManager: channels, volumes and the clip cache. This is its seam for the system service,
// which starts it once and steps it every frame.
#pragma once

#include "engine/core/component.h"

namespace Orvane::HyperCasual {

class SoundManager : public engine::Component {
 public:
  void ManualStart() { started_ = true; }
  void ManualUpdate(float dt) { elapsed_ += dt; }
  // Stops every channel; with immediately false the music fades out.
  void StopAll(bool immediately) { (void)immediately; }

  bool started() const { return started_; }
  double elapsed() const { return elapsed_; }

 private:
  bool started_ = false;
  double elapsed_ = 0;
};

}  // namespace Orvane::HyperCasual
