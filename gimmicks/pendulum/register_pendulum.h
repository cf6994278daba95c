// Registers the swinging-chain kit's types for prefabs.
#pragma once

void RegisterPendulumTypes();
