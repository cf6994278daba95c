/*
 * Keeps the records that the downs, ups and per-frame rolls write to. All three go through
 * GetPointer, which finds a record by id or appends one, so no event order is required.
 */
#include "services/pointer/pointer_state.h"

#include <algorithm>

#include "services/pointer/full_screen_input_handler.h"

namespace Orvane {

void PointerState::Pointer::OnDown(engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition) {
  screen_ = prevScreen_ = screenPosition;
  normalized_ = prevNormalized_ = normalizedScreenPosition;
  down_ = true;
}

void PointerState::Pointer::UpdatePosition(engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition) {
  // The old position is saved before it is overwritten: rolling from (10, 10) to (14, 9) gives a
  // delta of (4, -1), and a second roll to (14, 9) gives zero.
  prevScreen_ = screen_;
  prevNormalized_ = normalized_;
  screen_ = screenPosition;
  normalized_ = normalizedScreenPosition;
}

bool PointerState::AnyDown() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.Down(); });
}

void PointerState::OnDown(int pointerId, engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition) {
  GetPointer(pointerId).OnDown(screenPosition, normalizedScreenPosition);
}

void PointerState::OnUp(int pointerId) { GetPointer(pointerId).OnUp(); }

void PointerState::UpdatePositions(const FullScreenInputHandler& handler) {
  for (const FullScreenInputHandler::Pointer& p : handler.GetPointers())
    GetPointer(p.Id).UpdatePosition(p.ScreenPosition, p.NormalizedScreenPosition);
}

PointerState::Pointer& PointerState::GetPointer(int pointerId) {
  for (Pointer& p : pointers_)
    if (p.Id() == pointerId) return p;
  return pointers_.emplace_back(pointerId);
}

}  // namespace Orvane
