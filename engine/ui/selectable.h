// Selectable: the interactive base of buttons and toggles: an interactable flag and a colour tint
// of a target graphic by state (normal, highlighted while hovered, pressed, disabled), cross-faded
// over fadeDuration seconds of unscaled time.
#pragma once

#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  static void Reflect(TypeBuilder<ColorBlock>& t);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

  bool interactable() const { return interactable_; }
  void setInteractable(bool value);
  // Interactable, active and enabled.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // The graphic tinted; the object's own graphic when not set.
  Ref<Graphic> targetGraphic;

  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

 protected:
  template <class T>
  static void ReflectSelectable(TypeBuilder<T>& t) {
    t.Field("interactable", &Selectable::interactable_)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("targetGraphic", &Selectable::targetGraphic);
  }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Moves the tint toward the state's colour; at once when `instant`.
  void ApplyState(bool instant);
  Graphic* tintTarget() const;

 private:
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  Color fadeFrom_ = Color::white();
  Color fadeTo_ = Color::white();
  float fadeElapsed_ = 0;
  float fadeLength_ = 0;
};

}  // namespace engine
