// The OpenGL 3.3 core backend. It draws into the window's context, which must be current.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/render_backend.h"

namespace engine {

// Null (and `error` set) when the window has no usable GL 3.3 context.
std::unique_ptr<RenderBackend> CreateGLRenderBackend(Window& window, std::string* error = nullptr);

}  // namespace engine
