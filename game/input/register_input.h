// Registers the touch surface's component type.
#pragma once

void RegisterGameInputTypes();
