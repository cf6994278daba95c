// The showcase scene (--showcase): lit primitives, a segmented figure, particles, a line, a sky
// and a UI panel with text and buttons, to see the renderer and UI at a glance, and a readout of
// every pointer's record (drive it with --input for multi-touch).
#pragma once

namespace engine {
class Scene;
class Resources;
}  // namespace engine

namespace app {

// Adds the showcase's objects to the scene. The scene needs the render system (and, for the UI,
// Input, the canvas system and an overlay queue), added by the caller.
void BuildShowcase(engine::Scene& scene, engine::Resources& resources);

}  // namespace app
