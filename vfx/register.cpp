#include "vfx/register.h"

#include "vfx/capture/register_capture.h"
#include "vfx/face/register_face.h"
#include "vfx/lights/register_lights.h"
#include "vfx/matrix/register_matrix.h"
#include "vfx/shatter/register_shatter.h"

void RegisterVfxTypes() {
  // Each kit of vfx/ adds its Register<Kit>Types() call here.
  RegisterFaceTypes();
  RegisterShatterTypes();
  RegisterCaptureTypes();
  RegisterLightsTypes();
  RegisterMatrixTypes();
}
