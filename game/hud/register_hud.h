// Registers the HUD's component and record types.
#pragma once

void RegisterHudTypes();
