/*
 * Makes the whole screen a pointer target by reporting one hit on a fixed receiver for each
 * position inside it. The same Raycast call also stores the latest position, raw and normalized,
 * both for the handler and in a record per pointer id. Positions outside the screen return early
 * and leave that state as it was.
 */
#include "services/pointer/full_screen_input_handler.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "services/pointer/pointer_readout.h"

namespace Orvane {

void FullScreenInputHandler::Reflect(engine::TypeBuilder<FullScreenInputHandler>& t) {
  t.Field("attachedCamera", &FullScreenInputHandler::attachedCamera)
      .Field("receiver", &FullScreenInputHandler::receiver)
      .Field("distanceFromCamera", &FullScreenInputHandler::distanceFromCamera);
}

engine::Camera* FullScreenInputHandler::eventCamera() const { return attachedCamera.get(); }

void FullScreenInputHandler::Raycast(const engine::PointerEventData& eventData,
                                     std::vector<engine::RaycastResult>& resultAppendList) {
  const engine::Vector2 screen = engine::ScreenSizeOf(scene());
  const engine::Vector2 p = eventData.position;
  // The far edges are excluded: on a 1080-wide screen, x may be 0 but not 1080.
  if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) return;

  engine::RaycastResult hit;
  hit.gameObject = receiver;
  hit.module = engine::Ref<engine::BaseRaycaster>(*this);
  hit.distance = distanceFromCamera;
  // Equals the hit's own place in the list, as results already there are kept.
  hit.index = static_cast<float>(resultAppendList.size());
  // Without a camera the hit is still reported, just with no world position or normal set here.
  if (const engine::Camera* camera = attachedCamera.get()) {
    const engine::Transform& t = camera->transform();
    hit.worldPosition = t.position() + t.forward() * distanceFromCamera;
    hit.worldNormal = -t.forward();
  }
  hit.screenPosition = p;
  resultAppendList.push_back(hit);

  const float shorter = std::min(screen.x, screen.y);
  // One divisor for both axes keeps proportions: on 1080 by 1920, (540, 960) becomes about (0.5,
  // 0.89). It can't be zero, as the bounds test has already passed.
  normalizedScreenPosition_ = p / shorter;
  screenPosition_ = p;
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [&](const Pointer& r) { return r.Id == eventData.pointerId; });
  // A known id updates its record in place, so repeated raycasts add no duplicates.
  Pointer& record = it != pointers_.end() ? *it : pointers_.emplace_back(eventData.pointerId);
  record.Set(screenPosition_, normalizedScreenPosition_);
}

void RegisterPointerTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<FullScreenInputHandler>("Orvane.FullScreenInputHandler");
  r.RegisterComponent<PointerReadout>("Orvane.PointerReadout");
}

}  // namespace Orvane
