// Dynamic resolution and quality scaling: the render density, anti-aliasing and shadow cascades
// the service applies at start-up and moves after each measured level period.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/render/render_system.h"
#include "services/debug/float_text.h"
#include "services/number_text.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// Turns a requested density into a render size and a quality preset, and returns the density
// really in effect, which the caller saves. An unknown screen returns dpi unchanged; a preset list
// without a usable entry throws.
float SystemService::UpdateResolution(float dpi, int msaa, bool shadowCascadeEnabled) {
  const ResolutionSettings& settings = resolutionSettings;
  // Written as a negated "greater than" so that a NaN density is refused as well.
  if (!(physicalWidth_ > 0 && physicalHeight_ > 0 && physicalDpi_ > 0)) {
    engine::Debug::LogError("SystemService.UpdateResolution: the screen's size or density is unknown (" +
                            std::to_string(physicalWidth_) + "x" + std::to_string(physicalHeight_) + " at " +
                            FloatText(physicalDpi_) + " dpi); the quality is not applied");
    return dpi;
  }
  const float W = static_cast<float>(physicalWidth_), H = static_cast<float>(physicalHeight_);
  const float diagonal = std::sqrt(W * W + H * H);
  // The diagonal cancels out, which leaves dpi / physicalDpi_: 200 on a 400 dpi screen gives 0.5.
  float c = diagonal / physicalDpi_ * dpi / diagonal;
  float w = c * W, h = c * H;
  // The smaller side never drops below minVmin pixels, however low the density.
  const float vmin = static_cast<float>(settings.minVmin);
  if (std::min(w, h) < vmin) {
    // The scale is recomputed from the smaller side so that the aspect ratio holds. On 1080x1920
    // with a minimum of 720, a scale of 0.5 would give 540x960, so it rises to two thirds and
    // gives 720x1280.
    c = vmin / std::min(W, H);
    if (W <= H) {
      w = vmin;
      h = c * H;
    } else {
      h = vmin;
      w = c * W;
    }
  }
  // Rendering never exceeds the physical size. w and h keep the unclamped scale, so the preset
  // choice below can see a longer side than the one rendered: at 1.1, a 1920 side counts as 2112.
  const float f = std::min(c, 1.0f);

  const float longest = std::max(w, h);
  const auto& presets = settings.urpAssets;
  // Picks the smallest shadow map that is strictly larger than the longer side. Of 512, 1024 and
  // 2048, a side of 960 takes 1024, while a side of exactly 1024 takes 2048.
  int index = -1;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (!presets[i] || !(static_cast<float>(presets[i]->shadowMapResolution()) > longest)) continue;
    if (index < 0 || presets[i]->shadowMapResolution() < presets[static_cast<std::size_t>(index)]->shadowMapResolution())
      index = static_cast<int>(i);
  }
  std::shared_ptr<engine::QualityPreset> preset = index >= 0 ? presets[static_cast<std::size_t>(index)] : nullptr;
  // When no map is large enough, the largest one serves, and the log shows index -1.
  if (!preset)
    for (const auto& p : presets)
      if (p && (!preset || p->shadowMapResolution() > preset->shadowMapResolution())) preset = p;
  // Reached only when the list is empty or holds nothing but null entries. Nothing has been
  // changed yet, so the quality in use stays as it was.
  if (!preset) throw std::runtime_error("解像度がありえない: " + FloatText(longest));

  const int samples = msaa == 1 || msaa == 2 || msaa == 4 ? msaa : 1;
  // The preset is the shared object from the settings list, so these writes change that entry
  // itself.
  preset->msaaSampleCount = samples;
  preset->shadowCascadeCount = shadowCascadeEnabled ? 2 : 1;
  preset->shadowDistance =
      shadowDistanceOverride_ > 0 ? shadowDistanceOverride_ : settings.GetShadowDistance(shadowCascadeEnabled);

  const int width = RoundUp4(static_cast<int>(std::ceil(f * W)));
  const int height = RoundUp4(static_cast<int>(std::ceil(f * H)));
  engine::Debug::Log("SetReso: " + std::to_string(width) + "x" + std::to_string(height) +
                     " physicalDpi=" + FloatText(physicalDpi_) + " settingDpi=" + FloatText(dpi) + " " + FloatText(W) +
                     "x" + FloatText(H) + " scale=" + FloatText(f) + " shadow=" +
                     std::to_string(preset->shadowMapResolution()) + " msaa=" + std::to_string(samples) +
                     " index=" + std::to_string(index) + " cascadeS=" + BoolText(shadowCascadeEnabled));

  // The density is already part of width and height; another scale here would be applied on top of
  // it.
  preset->renderScale = 1;
  renderSize_ = {width, height};
  activeQuality_ = preset;
  if (engine::RenderSystem* render = scene().GetSystem<engine::RenderSystem>()) {
    render->SetRenderResolution(width, height);
    render->setActiveQuality(preset);
  }
  // Reports the density after the minimum size and the clamp. A request for 418 on a 400 dpi
  // screen returns 400, which lets the next UpResolution move on to anti-aliasing.
  return physicalDpi_ * f;
}

// Takes one step per call, in the order density, anti-aliasing (1, 2, 4), cascades. Once all are
// at their limit, nothing changes.
void SystemService::UpResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const {
  if (dpi < physicalDpi_)
    dpi *= 1.1f;
  else if (msaa <= 3)
    msaa *= 2;
  else if (!shadowCascadeEnabled && resolutionSettings.shadowCascadeEnabled)
    shadowCascadeEnabled = true;
}

// Gives things up in the reverse order of UpResolution: cascades first, then anti-aliasing, then
// density.
void SystemService::DownResolution(float& dpi, int& msaa, bool& shadowCascadeEnabled) const {
  if (shadowCascadeEnabled)
    shadowCascadeEnabled = false;
  else
    ReduceResolution(dpi, msaa);
}

// Density falls only once anti-aliasing is down to 1. There is no lower limit here;
// UpdateResolution enforces the minimum size.
void SystemService::ReduceResolution(float& dpi, int& msaa) const {
  if (msaa >= 2)
    msaa /= 2;
  else
    dpi *= 0.9f;
}

// Takes the average frame time in milliseconds and chooses the next quality step by comparing this
// period with the target rate and the previous period. Zero, negative and NaN averages are
// ignored.
void SystemService::TryChangeResolution(double avgFrameTime) {
  if (!(avgFrameTime > 0) || !saveData_) return;
  SaveData& saved = *saveData_;
  float dpi = saved.urpDpi;
  int msaa = saved.msaa;
  bool cascade = saved.shadowCascadeEnabled;
  const float fps = static_cast<float>(1000.0 / avgFrameTime);
  engine::Debug::Log("TryChangeResolution fps=" + FloatText(fps) + " <- " + FloatText(saved.prevFps) +
                     " dpi=" + FloatText(dpi) + " <- " + FloatText(saved.prevUrpDpi));

  const float refresh = static_cast<float>(targetFrameRate_);
  const float high = refresh * resolutionSettings.highFpsRatioThreshold;
  const float low = refresh * resolutionSettings.lowFpsRatioThreshold;
  const float premium = resolutionSettings.resolutionPremium;
  // Dropping the cascades counts as the first step down, and a rate below low adds a second.
  // Without cascades, 4 samples then go straight to 1.
  auto fallBack = [&] {
    if (cascade) {
      cascade = false;
      if (fps < low) ReduceResolution(dpi, msaa);
    } else {
      ReduceResolution(dpi, msaa);
      if (fps < low) ReduceResolution(dpi, msaa);
    }
  };

  if (fps >= high) {
    // For example, 200 on a 400 dpi screen climbs to 220 and, still under about 283, on to 242.
    UpResolution(dpi, msaa, cascade);
    // Far below the screen's density one step is too slow a climb.
    if (dpi < physicalDpi_ * 0.70710677f) UpResolution(dpi, msaa, cascade);
  } else {
    // With no earlier period, the target rate and the current density stand in for it, so the
    // comparison below takes the equal-density branch.
    if (saved.prevFps <= 0) saved.prevFps = refresh;
    if (saved.prevUrpDpi <= 0) saved.prevUrpDpi = saved.urpDpi;
    const float prevFps = saved.prevFps;
    // Compared as whole numbers, so a change within the same dpi, such as 266.2 to 266.9, counts
    // as none.
    const int current = static_cast<int>(dpi), previous = static_cast<int>(saved.prevUrpDpi);
    if (current < previous) {
      // The last change lowered the density: unless that bought more than the premium, go back.
      if (fps - premium <= prevFps)
        UpResolution(dpi, msaa, cascade);
      else if (cascade)
        cascade = false;
      else
        ReduceResolution(dpi, msaa);
    } else if (current > previous) {
      // The density went up last time: keep climbing unless that cost the premium or more. With 50
      // fps before and a premium of 5, 46 fps climbs on and 45 falls back.
      if (fps + premium > prevFps)
        UpResolution(dpi, msaa, cascade);
      else
        fallBack();
    } else if (fps > prevFps) {
      UpResolution(dpi, msaa, cascade);
    } else {
      fallBack();
    }
  }

  // Must be recorded before TryUpdateResolution replaces urpDpi; afterwards the old density would
  // be lost and the next period could not tell which way the last change went.
  saved.prevFps = fps;
  saved.prevUrpDpi = saved.urpDpi;
  TryUpdateResolution(dpi, msaa, cascade, fps);
}

void SystemService::TryUpdateResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps) {
  if (!saveData_) return;
  SaveData& saved = *saveData_;
  // Nothing to apply, so the renderer is left alone and no save is made.
  if (newDpi == saved.urpDpi && newMsaa == saved.msaa && newShadowCascadeEnabled == saved.shadowCascadeEnabled) return;
  float applied = 0;
  try {
    applied = UpdateResolution(newDpi, newMsaa, newShadowCascadeEnabled);
  } catch (const std::exception& e) {
    // Without presets the quality cannot move; the saved one stays, and the level goes on.
    engine::Debug::LogException(e, "SystemService.TryUpdateResolution");
    return;
  }
  const float oldDpi = saved.urpDpi;
  const int oldMsaa = saved.msaa;
  const bool oldCascade = saved.shadowCascadeEnabled;
  // Saves the density UpdateResolution returned, not the one requested, so the next step starts
  // from what is really rendered.
  saved.urpDpi = applied;
  saved.msaa = newMsaa;
  saved.shadowCascadeEnabled = newShadowCascadeEnabled;
  engine::Debug::Log("TryChangeReso: fps=" + FixedText(fps, 2) + " dpi: " + FloatText(oldDpi) + " -> " +
                     FloatText(applied) + " aa: " + std::to_string(oldMsaa) + " -> " + std::to_string(newMsaa) +
                     " shadow: " + BoolText(oldCascade) + " -> " + BoolText(newShadowCascadeEnabled));
  Save();
}

// Takes effect at once on the preset in use. Zero or a negative value removes the override and
// restores the distance from the settings.
void SystemService::SetShadowDistanceOverride(float value) {
  shadowDistanceOverride_ = value > 0 ? value : 0;
  std::shared_ptr<engine::QualityPreset> preset = activeQuality_;
  if (!preset)
    if (const engine::RenderSystem* render = scene().GetSystem<engine::RenderSystem>()) preset = render->activeQuality();
  // The override is stored even without a preset, and the next UpdateResolution applies it.
  if (!preset) return;
  const bool cascade = saveData_ && saveData_->shadowCascadeEnabled;
  preset->shadowDistance =
      shadowDistanceOverride_ > 0 ? shadowDistanceOverride_ : resolutionSettings.GetShadowDistance(cascade);
}

}  // namespace Orvane::HyperCasual
