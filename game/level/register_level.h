// Registers the level's, its completion rules' and its enemy parent's types.
#pragma once

void RegisterLevelTypes();
