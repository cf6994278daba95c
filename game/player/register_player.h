// Registers the player's and the sky setting's component types.
#pragma once

void RegisterPlayerTypes();
