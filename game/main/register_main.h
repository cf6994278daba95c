// Registers the root component and the game's A/B test list.
#pragma once

void RegisterMainTypes();
