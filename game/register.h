// Registers every component and record type of the game with the reflection registry.
#pragma once

void RegisterGameTypes();
