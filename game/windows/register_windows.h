#pragma once

// Registers the window, button and outline components for prefabs.
void RegisterWindowTypes();
