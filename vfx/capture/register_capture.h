// Registers the scene-capture and enemy-double kit for prefabs.
#pragma once

void RegisterCaptureTypes();
