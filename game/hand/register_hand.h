// Registers the hand's component type.
#pragma once

void RegisterHandTypes();
