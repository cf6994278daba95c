// Window: the game's window with an OpenGL 3.3 core context, as a scene system whose
// OnFrameBegin pumps the platform's events.
//
// Pointer events go to the scene's Input system (dropped when there is none) in screen pixels
// with the origin at the bottom left: the mouse is pointer 0, fingers are numbered by
// FingerPointerIds (the first finger is 0). Keys go to Input as SDL keycode values. A close
// request sets quitRequested(); the system's low-memory notice raises lowMemory. Add the window
// before Input, so a frame's events apply in it.
// With SDL_VIDEODRIVER=offscreen the window has no display but still renders (EGL).
#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/scene_system.h"
#include "engine/math/math.h"
#include "engine/platform/device_profile.h"

namespace engine {

class Scene;

struct WindowSettings {
  std::string title = "Stretchy Punch";
  // Pixels wanted; shrunk (keeping the shape) to fit the display.
  Vector2Int size{540, 960};
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
};

class Window : public SceneSystem {
 public:
  Window(Scene& scene, const WindowSettings& settings = {});
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False when the window or its GL context could not be made; error() says why.
  bool isOpen() const;
  const std::string& error() const;

  // The system's low-memory notice (SDL_APP_LOWMEMORY), raised from OnFrameBegin.
  Event<> lowMemory;

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  Vector2Int size() const;          // window units
  Vector2Int drawableSize() const;  // pixels of the GL drawable
  void MakeCurrent();
  void SwapBuffers();
  void SetVSync(bool on);

  void OnFrameBegin() override;

  // Expires when the window (and its GL context) is destroyed, so users that outlive it (the
  // scene destroys systems in the order they were added) know not to touch it.
  std::weak_ptr<const void> lifetime() const { return alive_; }

 private:
  std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
  struct Impl;
  Scene& scene_;
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
};

}  // namespace engine
