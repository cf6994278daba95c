/*
 * Tracks how long the device has been offline and shows a localized overlay once that exceeds a
 * tolerance. Init sets the tolerance, then ManualUpdate must run each frame to advance both the
 * offline count and the fade. TryShow compares the count with the tolerance and opens the window;
 * a later check that finds the connection back sets the goal to 0, and ApplyAnimation switches the
 * objects off when the fade ends.
 */
#include "services/no_connection_window.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/platform/device_profile.h"
#include "services/number_text.h"

namespace Orvane::HyperCasual {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

const char* NoConnectionWindow::MessageFor(const std::string& language) {
  if (language == "Japanese") return "データを読み込めません\n接続を確認してください";
  if (language == "Chinese" || language == "ChineseSimplified") return "读取数据失败\n请检查您的网络连接状态";
  return "Can't load data\nCheck your connection";
}

bool NoConnectionWindow::Reachable() const {
  const engine::DeviceProfile* device = scene().GetService<engine::DeviceProfile>();
  // Without a device profile the connection counts as present, so TryShow never opens the window.
  return !device || device->reachable;
}

bool NoConnectionWindow::Visible() const {
  const engine::Transform* frame = frameTransform.get();
  return frame && frame->gameObject().activeSelf();
}

void NoConnectionWindow::Init(float tolerance) {
  animCurrent = 0;
  torrelanceSeconds = tolerance;
  // With animGoal at its default of 0, this call also disables the overlay at once.
  ApplyAnimation();
}

void NoConnectionWindow::ManualUpdate(float dt) {
  // Covers a share of the remaining gap each frame: at 1/60 s about 0.27 of it, so a fade-in goes
  // 0, 0.27, 0.46.
  animCurrent += (animGoal - animCurrent) * dt * 16;
  if (Visible()) ApplyAnimation();
  checkTimer += dt;
  if (checkTimer >= checkInterval) {
    if (Reachable()) {
      disconnection = 0;
      animGoal = 0;
    } else {
      // Adds the real time since the last check, not checkInterval: with 0.4 s frames and a 1 s
      // interval, the check comes at 1.2 s and adds 1.2.
      disconnection += checkTimer;
    }
    checkTimer = 0;
  }
}

void NoConnectionWindow::ApplyAnimation() {
  if (engine::Image* black = blackScreen.get()) black->setColor({0, 0, 0, animCurrent * 0.5f});
  if (engine::Transform* frame = frameTransform.get())
    frame->setLocalScale({animCurrent * 0.75f, animCurrent * 0.75f, 1});
  if (engine::Image* i = icon.get())
    i->setColor({0.2f * (1 + std::sin(kPi * time().unscaledTime())), 0, 0, 1});  // a red pulse, 2 s period
  // The fade only approaches 0, so a small threshold ends it. Testing the goal too keeps a
  // fade-in, which also starts near 0, from being switched off.
  if (animGoal == 0 && animCurrent < 1.0f / 512) {
    if (engine::Image* black = blackScreen.get()) black->setEnabled(false);
    if (engine::Transform* frame = frameTransform.get()) frame->gameObject().SetActive(false);
  }
}

bool NoConnectionWindow::TryShow() {
  if (Reachable()) return false;
  engine::Debug::Log("CheckConnection : " + ShortestText(disconnection) + " <> " + ShortestText(torrelanceSeconds));
  // Time offline equal to the tolerance is not enough yet.
  if (disconnection <= torrelanceSeconds) return false;
  Show();
  return true;
}

void NoConnectionWindow::Show() {
  if (engine::Image* black = blackScreen.get()) black->setEnabled(true);
  // Must be active before the next update, since ManualUpdate animates only while Visible() is
  // true.
  if (engine::Transform* frame = frameTransform.get()) frame->gameObject().SetActive(true);
  animGoal = 1;
  const engine::DeviceProfile* device = scene().GetService<engine::DeviceProfile>();
  if (engine::Text* t = text.get()) t->setText(MessageFor(device ? device->language : std::string()));
}

engine::Routine NoConnectionWindow::CoTryShow() {
  // The result is ignored: if nothing is visible the routine ends without yielding, and a window
  // opened earlier is still waited for.
  TryShow();
  while (Visible()) co_yield nullptr;
}

void NoConnectionWindow::Reflect(engine::TypeBuilder<NoConnectionWindow>& t) {
  t.Field("blackScreen", &NoConnectionWindow::blackScreen)
      .Field("icon", &NoConnectionWindow::icon)
      .Field("frameTransform", &NoConnectionWindow::frameTransform)
      .Field("text", &NoConnectionWindow::text)
      .Field("checkInterval", &NoConnectionWindow::checkInterval);
}

}  // namespace Orvane::HyperCasual
