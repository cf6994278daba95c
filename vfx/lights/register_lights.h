// Registers the search-light kit for prefabs.
#pragma once

void RegisterLightsTypes();
