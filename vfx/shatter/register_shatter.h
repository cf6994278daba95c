// Registers the shatter kit (the window wall, the ice block and its living particles) for prefabs.
#pragma once

void RegisterShatterTypes();
