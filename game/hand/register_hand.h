// Registers the hand's, the touch surface's and the sky setting's component types.
#pragma once

void RegisterHandTypes();
