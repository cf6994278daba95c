#pragma once

// Registers the motion scripts: looping turns, scenery built from templates, and movers.
void RegisterMotionScriptsTypes();
