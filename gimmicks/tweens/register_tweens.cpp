/*
 * Enters the component types of the tween kit in the global type registry, each under a string
 * equal to its class name.
 */
#include "gimmicks/tweens/register_tweens.h"

#include "engine/core/reflection.h"
#include "engine/core/type_builder.h"
#include "gimmicks/tweens/enemy_tweener.h"
#include "gimmicks/tweens/path_mover.h"
#include "gimmicks/tweens/rotate_tween.h"
#include "gimmicks/tweens/tween_base.h"
#include "gimmicks/tweens/tween_setter.h"
#include "gimmicks/tweens/tweens_handler.h"

void RegisterTweensTypes() {
  auto& r = engine::TypeRegistry::Global();
  // TweenBase has pure virtual methods, so no object is ever exactly this type; the entry stands
  // for the base that the Simple plays name in their Reflect. Bases such as this one, TweenSetter
  // and WingTween are entered ahead of the types that build on them.
  r.RegisterComponent<TweenBase>("TweenBase");
  r.RegisterComponent<SimpleMove>("SimpleMove");
  r.RegisterComponent<SimpleRotate>("SimpleRotate");
  r.RegisterComponent<SimpleShake>("SimpleShake");
  r.RegisterComponent<SimplePathFollowTween>("SimplePathFollowTween");
  r.RegisterComponent<TweensHandlerBase>("TweensHandlerBase");
  r.RegisterComponent<TweensHandler>("TweensHandler");
  r.RegisterComponent<CupTweensHandler>("CupTweensHandler");
  r.RegisterComponent<TweenSetter>("TweenSetter");
  r.RegisterComponent<PathFollowTween>("PathFollowTween");
  r.RegisterComponent<WingTween>("WingTween");
  r.RegisterComponent<WingFlyingTween>("WingFlyingTween");
  r.RegisterComponent<SlowDownTween>("SlowDownTween");
  r.RegisterComponent<EnemyTweener>("EnemyTweener");
  r.RegisterComponent<PathMover>("PathMover");
  r.RegisterComponent<RotateTween>("RotateTween");
  r.RegisterComponent<TweenTest>("TweenTest");
}
