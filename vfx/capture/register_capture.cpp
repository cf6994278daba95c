/*
 * Enters the kit's four components and one record in the global type registry, the record under a
 * dotted name that begins with the component using it.
 */
#include "vfx/capture/register_capture.h"

#include "engine/core/type_builder.h"
#include "vfx/capture/enemy_doubles.h"
#include "vfx/capture/scene_capture.h"

void RegisterCaptureTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<CaptureSceneCamera>("CaptureSceneCamera");
  r.RegisterComponent<AttachSceneTextureToEnemy>("AttachSceneTextureToEnemy");
  r.RegisterComponent<PlaneCoveringEnemy>("PlaneCoveringEnemy");
  r.RegisterRecord<TransformsPair>("EnemyTransformSynchronizer.TransformsPair");
  r.RegisterComponent<EnemyTransformSynchronizer>("EnemyTransformSynchronizer");
}
