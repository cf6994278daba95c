// Registers the machines kit's types for prefabs.
#pragma once

void RegisterMachinesTypes();
