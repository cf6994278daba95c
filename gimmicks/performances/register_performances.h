#pragma once

// Registers the enemy performance scripts under their plain names.
void RegisterPerformancesTypes();
