// Registers the render components, enums and asset loaders (.mat, .mesh, .png, .quality,
// .rendertexture) for content. Call once at start-up; calling again is harmless.
#pragma once

namespace engine {

void RegisterRenderTypes();

}  // namespace engine
