#include "game/effects/markers.h"

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"

void HydeRender::Awake() {
  if (engine::Renderer* r = GetComponent<engine::Renderer>()) r->setEnabled(false);
}
