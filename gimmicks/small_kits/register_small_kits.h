#pragma once

// Registers the Qen, Pimara, brasco, Hole and Ubo kits' types, under their qualified names.
void RegisterSmallKitsTypes();
