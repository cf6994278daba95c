/*
 * Shows pointer state as text. Down and up events change the press state as they arrive, and
 * Update then rolls the positions before formatting, so the text shows the deltas of that roll and
 * not those of the frame before.
 */
#include "services/pointer/pointer_readout.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "services/pointer/full_screen_input_handler.h"

namespace Orvane {

void PointerReadout::Reflect(engine::TypeBuilder<PointerReadout>& t) {
  t.Field("handler", &PointerReadout::handler).Field("text", &PointerReadout::text);
}

void PointerReadout::OnPointerDown(engine::PointerEventData& eventData) {
  const engine::Vector2 screen = engine::ScreenSizeOf(scene());
  // The same unit as the handler's normalised positions: on a 1080 by 1920 screen, (540, 960)
  // becomes about (0.5, 0.889).
  state_.OnDown(eventData.pointerId, eventData.position, eventData.position / std::min(screen.x, screen.y));
}

void PointerReadout::OnPointerUp(engine::PointerEventData& eventData) { state_.OnUp(eventData.pointerId); }

void PointerReadout::Update() {
  if (const FullScreenInputHandler* h = handler.get()) state_.UpdatePositions(*h);
  if (engine::Text* t = text.get()) t->setText(Format(state_));
}

std::string PointerReadout::Format(const PointerState& state) {
  if (state.GetPointers().empty()) return "no pointers yet";
  std::string out;
  char line[160];
  for (const PointerState::Pointer& p : state.GetPointers()) {
    const engine::Vector2 s = p.ScreenPosition(), n = p.NormalizedScreenPosition(), d = p.ScreenPositionDelta();
    // snprintf cuts a line at 159 characters plus the terminator, so extreme coordinates shorten
    // the text and cannot overrun the buffer.
    std::snprintf(line, sizeof line, "#%d %-4s (%.0f, %.0f) n(%.3f, %.3f) d(%+.0f, %+.0f)", p.Id(),
                  p.Down() ? "down" : "up", s.x, s.y, n.x, n.y, d.x, d.y);
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace Orvane
