// A scene on the fixed clock with the null renderer and a main camera looking down +z.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/null_backend.h"
#include "engine/render/overlay.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace engine::test {

class NullRenderScene : public ::testing::Test {
 protected:
  NullRenderScene() {
    overlay = &scene.AddSystem<OverlayQueue>();
    renderer = &scene.AddSystem<RenderSystem>(scene, std::make_unique<NullRenderBackend>(Vector2Int{540, 960}));
    GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
  }
  ~NullRenderScene() override { Shader::ClearGlobals(); }

  NullRenderBackend& backend() { return *renderer->nullBackend(); }
  // The items the last frame drew for the first view.
  const std::vector<DrawItem>& Drawn(std::size_t view = 0) { return backend().lastViews().at(view).items; }
  const DrawItem* DrawnFor(const Renderer& r, std::size_t view = 0) {
    for (const DrawItem& i : Drawn(view))
      if (i.renderer == &r) return &i;
    return nullptr;
  }

  Scene scene;
  OverlayQueue* overlay = nullptr;
  RenderSystem* renderer = nullptr;
  Camera* camera = nullptr;
};

}  // namespace engine::test
