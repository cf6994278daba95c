// Registers the hit effects', hazards' and level markers' component types.
#pragma once

void RegisterEffectTypes();
