#include "vfx/register.h"

void RegisterVfxTypes() {
  // Each kit of vfx/ adds its Register<Kit>Types() call here.
}
