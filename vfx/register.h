// Registers every visual-effect kit's types: the one place the kits of vfx/ are listed.
#pragma once

void RegisterVfxTypes();
