/*
 * Forwards a component's queries to its game object and on to the scene, which provides the clock
 * and the routine runner. The accessors and coroutine calls need an attached object, while
 * setEnabled also works before there is one.
 */
#include "engine/core/component.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
Time& Component::time() const { return gameObject_->scene().time(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (gameObject_) gameObject_->scene().StructureChanged();
  // Without an active object only the flag changes here; the scene is not asked to switch the
  // component live or off.
  if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) return;
  gameObject_->scene().SetComponentLive(*this, value);
}

Coroutine Component::StartCoroutine(Routine routine) {
  if (!gameObject_->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" +
                    gameObject_->name() + "' is inactive");
    // The empty handle has id 0, which StopCoroutine ignores, so callers may pass it back
    // unchecked.
    return {};
  }
  return Coroutine{gameObject_->scene().routines().Start(this, std::move(routine))};
}

void Component::StopCoroutine(Coroutine coroutine) {
  if (coroutine) gameObject_->scene().routines().Stop(coroutine.id);
}

void Component::StopAllCoroutines() { gameObject_->scene().routines().StopAll(*this); }

}  // namespace engine
