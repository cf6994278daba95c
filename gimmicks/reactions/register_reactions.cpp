/*
 * Enters the component types of the chain-reaction kit in the global type registry, pairing each
 * class with a string name that starts with "ruvemoto.".
 */
#include "gimmicks/reactions/register_reactions.h"

#include "engine/core/type_builder.h"
#include "gimmicks/reactions/chain.h"
#include "gimmicks/reactions/motion.h"
#include "gimmicks/reactions/reaction.h"
#include "gimmicks/reactions/spawning.h"

void RegisterReactionsTypes() {
  using namespace ruvemoto;
  auto& r = engine::TypeRegistry::Global();
  // The base first: the reactions list its fields and its Reaction operation.
  r.RegisterComponent<ReactionObject>("ruvemoto.ReactionObject");
  // The classes from here to ReactionProp derive from ReactionObject, so these calls have to stay
  // below the one that registers the base.
  r.RegisterComponent<ReactionActive>("ruvemoto.ReactionActive");
  r.RegisterComponent<ReactionAnimator>("ruvemoto.ReactionAnimator");
  r.RegisterComponent<ReactionConstraintsUnlocker>("ruvemoto.ReactionConstraintsUnlocker");
  r.RegisterComponent<ReactionExplode>("ruvemoto.ReactionExplode");
  r.RegisterComponent<ReactionMaterials>("ruvemoto.ReactionMaterials");
  r.RegisterComponent<ReactionEnemy>("ruvemoto.ReactionEnemy");
  r.RegisterComponent<ReactionProp>("ruvemoto.ReactionProp");
  r.RegisterComponent<ReactionCounter>("ruvemoto.ReactionCounter");
  r.RegisterComponent<GroupConstraintsObject>("ruvemoto.GroupConstraintsObject");
  r.RegisterComponent<EnemyConstraintsUnlocker>("ruvemoto.EnemyConstraintsUnlocker");
  r.RegisterComponent<Timer>("ruvemoto.Timer");
  r.RegisterComponent<ConstantMove>("ruvemoto.ConstantMove");
  r.RegisterComponent<RotateAroundTarget>("ruvemoto.RotateAroundTarget");
  // CookieDuplicate, PlaceInBox, KillObject and Lavos derive straight from engine::Component, so
  // the base-first rule does not bind them. A new type needs its own line in this function, with
  // its header included above.
  r.RegisterComponent<CookieDuplicate>("ruvemoto.CookieDuplicate");
  r.RegisterComponent<PlaceInBox>("ruvemoto.PlaceInBox");
  r.RegisterComponent<KillObject>("ruvemoto.KillObject");
  r.RegisterComponent<Lavos>("ruvemoto.Lavos");
}
