// Registers every component and record type of the game: the one place the game's folders are listed.
#pragma once

void RegisterGameTypes();
