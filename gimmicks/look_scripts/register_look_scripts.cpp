/*
 * Enters ten component types in the global type registry, each under a string equal to its class
 * name. Level data finds a component by that string, so renaming a class must leave its string as
 * it is.
 */
#include "gimmicks/look_scripts/register_look_scripts.h"

#include "engine/core/type_builder.h"
#include "gimmicks/look_scripts/look_scripts.h"

void RegisterLookScriptsTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<HeadFollower>("HeadFollower");
  r.RegisterComponent<bs_62_lookat>("bs_62_lookat");
  r.RegisterComponent<CameraFollow>("CameraFollow");
  r.RegisterComponent<CameraLookAt>("CameraLookAt");
  r.RegisterComponent<Quen016Controller>("Quen016Controller");
  r.RegisterComponent<AnimatorSpeedSetter>("AnimatorSpeedSetter");
  r.RegisterComponent<PlayAnimatorState>("PlayAnimatorState");
  r.RegisterComponent<RandomAnimation>("RandomAnimation");
  r.RegisterComponent<TextAndScaleTweener>("TextAndScaleTweener");
  r.RegisterComponent<SkinImageMaker>("SkinImageMaker");
}
