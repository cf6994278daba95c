// Registers the face kit (eyes, mouth symbols, the hand's restyling) for prefabs.
#pragma once

void RegisterFaceTypes();
