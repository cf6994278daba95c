/*
 * Turns pointer events and the interactable flag into a selection state, and the state into a tint
 * on a graphic. Event handlers change a flag and call ApplyState, which picks the colour and sets
 * up a fade; Update then advances that fade frame by frame. Only the ColorTint transition touches
 * the graphic.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
}  // namespace

void Selectable::setInteractable(bool value) {
  if (value == interactable_) return;
  interactable_ = value;
  // Drops a press in progress so that it does not reappear when the control becomes interactable
  // again. The hover flag stays, since the pointer may still be over it.
  if (!interactable_) pointerDown_ = false;
  ApplyState(false);
}

// The order of the tests is the priority: disabled hides pressed, and pressed hides highlighted.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  ApplyState(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Unlike OnPointerDown this does not test IsInteractable, so a release clears the press in any
  // state.
  pointerDown_ = false;
  ApplyState(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState(false);
}

void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  // Leaves the graphic untinted while this component is off; OnEnable puts the state's tint back
  // at once.
  if (Graphic* g = tintTarget(); g && transition == Transition::ColorTint) g->setTint(Color::white());
}

void Selectable::ApplyState(bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = tintTarget();
  if (!g) return;
  Color target = colors.normalColor;
  switch (currentSelectionState()) {
    case SelectionState::Normal: target = colors.normalColor; break;
    case SelectionState::Highlighted: target = colors.highlightedColor; break;
    case SelectionState::Pressed: target = colors.pressedColor; break;
    case SelectionState::Disabled: target = colors.disabledColor; break;
  }
  target = Scaled(target, colors.colorMultiplier);
  // Starting from the tint shown now, not from the previous state's colour, lets a fade be
  // interrupted halfway without a jump.
  fadeFrom_ = g->tint();
  fadeTo_ = target;
  fadeElapsed_ = 0;
  fadeLength_ = instant ? 0 : std::max(0.0f, colors.fadeDuration);
  if (fadeLength_ <= 0) g->setTint(target);
}

void Selectable::Update() {
  if (fadeLength_ <= 0 || transition != Transition::ColorTint) return;
  Graphic* g = tintTarget();
  if (!g) return;
  // With a fade length of 0.1 s, 0.025 s of elapsed time gives t = 0.25, a quarter of the way from
  // fadeFrom_ to fadeTo_.
  fadeElapsed_ += time().unscaledDeltaTime();
  const float t = std::min(1.0f, fadeElapsed_ / fadeLength_);
  g->setTint(t >= 1 ? fadeTo_ : Colors::LerpUnclamped(fadeFrom_, fadeTo_, t));
  // A zero length marks the fade as finished, so later updates return at the first test.
  if (t >= 1) fadeLength_ = 0;
}

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
  t.Field("normalColor", &ColorBlock::normalColor)
      .Field("highlightedColor", &ColorBlock::highlightedColor)
      .Field("pressedColor", &ColorBlock::pressedColor)
      .Field("disabledColor", &ColorBlock::disabledColor)
      .Field("colorMultiplier", &ColorBlock::colorMultiplier)
      .Field("fadeDuration", &ColorBlock::fadeDuration);
}

}  // namespace engine
