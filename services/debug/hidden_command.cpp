/*
 * Turns pointer presses and digit keys into one stream of digits and compares its tail with the
 * password. Raycast passes each pointer event to Observe, which picks out new presses and maps
 * them through KeyAt; Update reads the keyboard. Both paths end in EnterDigit, which calls
 * onMatch.
 */
#include "services/debug/hidden_command.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"

namespace Orvane::HyperCasual {

char HiddenCommand::KeyAt(engine::Vector2 position, engine::Vector2 screen) {
  if (!(screen.x > 0) || !(screen.y > 0)) return 0;
  // At (900, 200) on a 1080 x 1920 screen the column is floor(2.5) = 2 and the row floor(0.31) =
  // 0, which gives "3".
  const float column = std::floor(3 * position.x / screen.x);
  const float row = std::floor(3 * position.y / screen.y);
  if (!(column >= 0 && column <= 2 && row >= 0 && row <= 2)) return 0;
  return static_cast<char>('1' + static_cast<int>(column) + 3 * static_cast<int>(row));
}

void HiddenCommand::Prepare() {
  if (password.empty()) password = kDisabledPassword;
  // Checked again for each digit because the password may be changed later; a new length clears
  // what was entered.
  if (word_.size() != password.size()) word_.assign(password.size(), ' ');
}

void HiddenCommand::EnterDigit(char digit) {
  Prepare();
  // With password "159", entering 7, 1, 5, 9 shifts the word through "715" to "159", so wrong
  // digits beforehand do not block a match.
  word_.erase(0, 1);
  word_ += digit;
  if (word_ == password && onMatch) onMatch();
}

void HiddenCommand::Observe(engine::Vector2 position, bool pressed, engine::Vector2 screen) {
  // A press held over several events (moves) counts once: only its release re-arms the keypad.
  if (down_) {
    down_ = pressed;
    return;
  }
  if (!pressed) return;
  if (const char key = KeyAt(position, screen)) EnterDigit(key);
  // Set for a press off the keypad too, so sliding from there into a zone enters nothing.
  down_ = true;
}

engine::Vector2 HiddenCommand::ScreenSize() const {
  const engine::Camera* view = camera.get();
  if (!view) view = engine::Camera::main(scene());
  if (view && view->pixelWidth() > 0 && view->pixelHeight() > 0)
    return {static_cast<float>(view->pixelWidth()), static_cast<float>(view->pixelHeight())};
  return engine::ScreenSizeOf(scene());
}

void HiddenCommand::Raycast(const engine::PointerEventData& eventData, std::vector<engine::RaycastResult>&) {
  Observe(eventData.position, eventData.eligibleForClick, ScreenSize());
}

void HiddenCommand::Update() {
  const engine::Input* input = scene().GetSystem<engine::Input>();
  if (!input) return;
  for (char digit = '1'; digit <= '9'; ++digit)
    if (input->GetKeyDown(digit) || input->GetKeyDown(engine::KeyCode::Keypad1 + (digit - '1'))) EnterDigit(digit);
}

void HiddenCommand::Reflect(engine::TypeBuilder<HiddenCommand>& t) {
  t.Field("camera", &HiddenCommand::camera).Field("password", &HiddenCommand::password);
}

}  // namespace Orvane::HyperCasual
