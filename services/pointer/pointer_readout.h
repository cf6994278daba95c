// PointerReadout: shows every pointer's record as lines of UI text, so designers and screenshots
// can read multi-touch. Put it on the object a FullScreenInputHandler reports as its receiver: it
// takes the downs and ups that nothing above the handler took and rolls the positions each frame.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/event_handlers.h"
#include "services/pointer/pointer_state.h"

namespace engine {
class Text;
}

namespace Orvane {

class FullScreenInputHandler;

class PointerReadout : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler {
 public:
  engine::Ref<FullScreenInputHandler> handler;  // whose pointers are rolled and shown
  engine::Ref<engine::Text> text;               // where the lines go; none only keeps the state

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  const PointerState& state() const { return state_; }
  // One line per record in order of first mention: id, press, pixels, normalised position, delta.
  static std::string Format(const PointerState& state);

  static void Reflect(engine::TypeBuilder<PointerReadout>& t);

 protected:
  void Update() override;

 private:
  PointerState state_;
};

}  // namespace Orvane
