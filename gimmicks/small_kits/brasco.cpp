/*
 * Turns contacts into visible progress on a bridge and a hole. For the bridge, a collider is
 * traced to its brick, the brick's renderer is switched on and a placeholder is hidden; the
 * trigger and collision handlers share one `index`, so progress made by either moves the other on.
 * The hole works separately and scales up through a tween.
 */
#include "gimmicks/small_kits/brasco.h"

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/math/ease.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"

namespace brasco {

namespace {

// The brick a collider belongs to: on its object or on the object of its body.
bs_63_bricks* BrickOf(engine::Collider* c) {
  if (!c) return nullptr;
  // The collider's own object is tried first, then the object of its body, so a brick built from
  // several child colliders is still found.
  if (auto* b = c->gameObject().GetComponent<bs_63_bricks>()) return b;
  engine::Rigidbody* body = c->attachedRigidbody();
  return body ? body->gameObject().GetComponent<bs_63_bricks>() : nullptr;
}

void Hide(const engine::Ref<engine::GameObject>& placeholder) {
  if (engine::GameObject* p = placeholder.get()) p->SetActive(false);
}

}  // namespace

void bs_63_bricks::Reflect(engine::TypeBuilder<bs_63_bricks>& t) {
  t.Field("renderer", &bs_63_bricks::renderer)
      .Field("enabled", &bs_63_bricks::isEnabled)
      .Method("EnabledRenderer", &bs_63_bricks::EnabledRenderer)
      .Method("SetEnabledBrick", &bs_63_bricks::SetEnabledBrick);
}

void bs_63_bricks::Start() {
  // A brick with no mesh renderer on its own object keeps the reference set in its fields.
  if (auto* r = GetComponent<engine::MeshRenderer>()) renderer = engine::Ref<engine::Object>(*r);
}

void bs_63_bricks::EnabledRenderer() {
  if (auto* r = engine::As<engine::MeshRenderer>(renderer)) r->setEnabled(true);
}

void bs_63_bridge::Reflect(engine::TypeBuilder<bs_63_bridge>& t) {
  t.Field("myBricks", &bs_63_bridge::myBricks)
      .Field("bricksParent", &bs_63_bridge::bricksParent)
      .Field("index", &bs_63_bridge::index)
      .Method("DisenabledBricks", &bs_63_bridge::DisenabledBricks);
}

void bs_63_bridge::OnTriggerEnter(engine::Collider* other) {
  bs_63_bricks* brick = BrickOf(other);
  if (!brick) return;
  brick->EnabledRenderer();
  // The index advances just when a placeholder is left to hide; past the end of the list the brick
  // still becomes visible.
  if (index < static_cast<int>(myBricks.size())) Hide(myBricks[static_cast<std::size_t>(index++)]);
}

void bs_63_bridge::OnCollisionEnter(const engine::Collision& collision) {
  bs_63_bricks* brick = BrickOf(collision.collider);
  if (!brick) return;
  brick->EnabledRenderer();
  const int count = static_cast<int>(myBricks.size());
  // An empty list also returns here, as 0 >= -1, so the subtraction below stays within the list.
  if (index >= count - 1 || brick->Enabled()) return;
  // Counts from the back: with 5 placeholders, index 0 hides entry 4 and index 1 hides entry 3.
  Hide(myBricks[static_cast<std::size_t>(count - index - 1)]);
  ++index;
  brick->SetEnabledBrick();
}

void bs_63_bridge::DisenabledBricks() {
  engine::GameObject* parent = bricksParent.get();
  if (!parent) return;
  // Children that already have a body are left as they are, so calling this again adds no second
  // one.
  for (engine::Transform* child : parent->transform().children())
    if (!child->gameObject().GetComponent<engine::Rigidbody>()) child->gameObject().AddComponent<engine::Rigidbody>();
}

void bs_65_hole::Reflect(engine::TypeBuilder<bs_65_hole>& t) {
  t.Field("hole", &bs_65_hole::hole).Check([](const bs_65_hole& h, std::vector<engine::FieldProblem>& out) {
    engine::RequireRef<engine::GameObject>(h.hole, "hole", out);
  });
}

void bs_65_hole::Start() { engine::ReportFieldProblems(*this); }

void bs_65_hole::OnTriggerEnter(engine::Collider* other) {
  engine::GameObject* h = hole.get();
  if (!h || !other->attachedRigidbody()) return;
  engine::Transform& t = h->transform();
  // The limit is tested before growing, so the last step may pass it: an x scale of 4.2 still
  // grows to 4.62, and the next body changes nothing.
  if (t.localScale().x >= kLargest) return;
  engine::Tween::Scale(t, t.localScale() * 1.1f, 0.1f).SetEase(engine::Ease::InOutBounce);
}

}  // namespace brasco
