/*
 * Turns frame times into an average and a spike-sensitive frame rate and prints both. Update
 * samples each frame whether or not the text is shown, so the averages are already current when
 * Show enables it. Show also supplies the service that Describe reads; without one its size,
 * density and timer print as zero.
 */
#include "services/debug/fps_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_builder.h"
#include "services/debug/float_text.h"
#include "services/number_text.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

void FpsView::Awake() {
  // Seeding with the same 60 Hz frame makes the spike figure start at 60 too; left at zero it
  // would come out infinite.
  if (frameTimePowered == 0) frameTimePowered = std::pow(frameTime, spikePower);
}

void FpsView::Show(SystemService& systemService) {
  systemService_ = &systemService;
  if (DebugText* t = text.get()) {
    t->setEnabled(true);
    t->SetText(Describe());
  }
}

void FpsView::Hide() {
  if (DebugText* t = text.get()) t->setEnabled(false);
}

bool FpsView::Visible() const {
  const DebugText* t = text.get();
  return t && t->enabled();
}

void FpsView::Sample(float dt) {
  const float k = std::clamp(interpolation, 0.0f, 1.0f);
  // With the default settings, one 50 ms frame after a steady 60 Hz moves the plain average to
  // 16.7 + 33.3 * 0.05 = 18.3 ms, about 54.5 frames per second, while the spike figure drops to
  // about 29.
  frameTime += (dt - frameTime) * k;
  frameTimePowered += (std::pow(dt, spikePower) - frameTimePowered) * k;
}

float FpsView::AverageFps() const { return 1 / frameTime; }

float FpsView::SpikeFps() const { return 1 / std::pow(frameTimePowered, 1 / spikePower); }

std::string FpsView::Describe() const {
  const SystemService* service = systemService_.get();
  const engine::Vector2Int size = service ? service->renderSize() : engine::Vector2Int{0, 0};
  return "AVG: " + FixedText(AverageFps(), 1) + "\nSPK: " + FixedText(SpikeFps(), 1) + "\n" + FixedText(size.x, 0) + "x" +
         FixedText(size.y, 0) + "(" + FloatText(service ? service->ScreenDpi() : 0) + ")\nadT: " +
         FixedText(service ? service->InterstitialTimer() : 0, 1);
}

void FpsView::Update() {
  Sample(time().unscaledDeltaTime());
  if (Visible())
    if (DebugText* t = text.get()) t->SetText(Describe());
}

void FpsView::Reflect(engine::TypeBuilder<FpsView>& t) {
  t.Field("text", &FpsView::text).Field("spikePower", &FpsView::spikePower).Field("interpolation", &FpsView::interpolation);
}

}  // namespace Orvane::HyperCasual
