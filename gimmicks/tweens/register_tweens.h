// Registers the tween kit for prefabs.
#pragma once

void RegisterTweensTypes();
