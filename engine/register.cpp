/*
 * Calls each engine module's own registration function in a fixed sequence; a new module needs
 * both its include and its call here for its types to be registered through this function.
 */
#include "engine/register.h"

#include "engine/anim/register.h"
#include "engine/audio/register.h"
#include "engine/camera/register.h"
#include "engine/fracture/register.h"
#include "engine/input/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/tween/register.h"
#include "engine/ui/register.h"

namespace engine {

void RegisterEngineTypes() {
  RegisterInputTypes();
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterAudioTypes();
  RegisterTweenTypes();
  RegisterAnimTypes();
  RegisterCameraTypes();
  RegisterFractureTypes();
}

}  // namespace engine
