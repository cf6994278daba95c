// Registers the hand and death listeners for prefabs.
#pragma once

void RegisterListenersTypes();
