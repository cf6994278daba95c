/*
 * Holds the reflection of the marker components and the wake-up step that hides a renderer, which
 * does nothing on an object without one.
 */
#include "game/effects/markers.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/render/renderer.h"

void HydeRender::Awake() {
  if (engine::Renderer* r = GetComponent<engine::Renderer>()) r->setEnabled(false);
}

void Gimic::Reflect(engine::TypeBuilder<Gimic>& t) {
  t.Field("onGimic", &Gimic::onGimic).Method("OnGimic", &Gimic::OnGimic);
}

void HydeEditor::Reflect(engine::TypeBuilder<HydeEditor>& t) { t.Field("set", &HydeEditor::set); }
