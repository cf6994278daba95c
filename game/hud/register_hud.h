// Registers the HUD's and the effects' component and record types with the reflection registry.
#pragma once

void RegisterHudAndEffectTypes();
