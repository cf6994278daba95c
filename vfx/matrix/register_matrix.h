// Registers the screen-colour kit for prefabs.
#pragma once

void RegisterMatrixTypes();
