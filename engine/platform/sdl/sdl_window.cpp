// SDL2 backend of the window and event pump.
#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "engine/core/debug.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/pointer_ids.h"
#include "engine/platform/window.h"

namespace engine {

// The SDL side of the window. After construction, window and context are either both set or both
// null; videoInit records whether the destructor has a subsystem to quit.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
  FingerPointerIds fingers;
  bool videoInit = false;
  Vector2Int lastDrawable{0, 0};
};

namespace {

// Window units to screen pixels with the origin at the bottom left.
Vector2 ToScreen(SDL_Window* w, float x, float y) {
  // Scales by the ratio of drawable pixels to window units, then flips y. With a 540 x 960 window
  // and a 1080 x 1920 drawable, (100, 200) becomes (200, 1520).
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &dw, &dh);
  const float sx = static_cast<float>(dw) / std::max(ww, 1), sy = static_cast<float>(dh) / std::max(wh, 1);
  return {x * sx, static_cast<float>(dh) - y * sy};
}

}  // namespace

// Brings up video, window and context in that order. A failure stores its reason in error and
// returns early without throwing, so callers have to check isOpen().
Window::Window(Scene& scene, const WindowSettings& settings) : scene_(scene), impl_(std::make_unique<Impl>()) {
  // Touches are reported as fingers only, and the mouse as the mouse only.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The hint switches high DPI off, hence the inverted value. It is set before video starts so
  // that it covers the window made below.
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, settings.highDpi ? "0" : "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    impl_->error = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  impl_->videoInit = true;
  // GL attributes affect windows and contexts created afterwards, so they must all be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own buffers
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Vector2Int size = settings.size;
  // Offscreen there is no display to fit: the size is the picture's size.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver name can be null when no video driver is active; the string_view compares the text,
  // not the pointers.
  const bool offscreen = driver && std::string_view(driver) == "offscreen";
  SDL_Rect usable;
  if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // The 1.0 cap means the window is never enlarged. A wanted 1000 x 2000 on a usable 1600 x 1000
    // gives min(1, 1.6, 0.5) = 0.5, so 500 x 1000.
    const float fit = std::min({1.0f, static_cast<float>(usable.w) / size.x, static_cast<float>(usable.h) / size.y});
    size = {std::max(1, static_cast<int>(size.x * fit)), std::max(1, static_cast<int>(size.y * fit))};
  }
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  impl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                   size.y, flags);
  if (!impl_->window) {
    impl_->error = std::string("SDL window: ") + SDL_GetError();
    return;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    impl_->error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    // Destroying and clearing the window keeps the pair consistent: isOpen() is false and the
    // destructor does not destroy it a second time.
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    return;
  }
  // The swap interval belongs to the current context, so the context is made current before
  // SetVSync.
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  SetVSync(settings.vsync);
  impl_->lastDrawable = drawableSize();
  if (Input* input = scene_.GetSystem<Input>())
    input->SetScreenSize(Vector2(impl_->lastDrawable.x, impl_->lastDrawable.y));
}

// Tears down in reverse order of creation, testing each step, since the constructor may have
// stopped partway.
Window::~Window() {
  // Expires lifetime() before the context goes, so holders of the weak pointer can no longer lock
  // it once GL objects are unusable.
  alive_.reset();
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::isOpen() const { return impl_->window && impl_->context; }
const std::string& Window::error() const { return impl_->error; }

Vector2Int Window::size() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
  return {w, h};
}

Vector2Int Window::drawableSize() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {w, h};
}

void Window::MakeCurrent() {
  if (isOpen()) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

void Window::SwapBuffers() {
  if (isOpen()) SDL_GL_SwapWindow(impl_->window);
}

void Window::SetVSync(bool on) {
  // A refusal is reported only when sync was asked for; failing to turn it off stays silent.
  if (isOpen() && SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
    Debug::LogWarning(std::string("Window: no vertical sync: ") + SDL_GetError());
}

// Drains the whole SDL queue, forwarding input in arrival order, then checks once for a changed
// drawable size.
void Window::OnFrameBegin() {
  if (!impl_->videoInit) return;
  Input* input = scene_.GetSystem<Input>();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Only raises a flag; the window stays open and usable until its owner acts on
        // quitRequested().
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        break;
      case SDL_APP_LOWMEMORY:
        lowMemory.Invoke();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL makes up from touches are skipped, since the finger cases already
        // report them. Only the left button counts as pointer 0.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !input) break;
        input->QueuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                             ToScreen(impl_->window, static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !input) break;
        input->QueuePointer({PointerEvent::Type::Move, 0,
                             ToScreen(impl_->window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Stays -1 for a motion or release of a finger that was never pressed here, and such
        // events are dropped below.
        int id = -1;
        PointerEvent::Type type = PointerEvent::Type::Move;
        if (e.type == SDL_FINGERDOWN) {
          id = impl_->fingers.Press(e.tfinger.fingerId);
          type = PointerEvent::Type::Down;
        } else if (e.type == SDL_FINGERUP) {
          // The id is released before the check for Input, so fingers do not stay marked as down
          // when no Input system exists.
          id = impl_->fingers.Release(e.tfinger.fingerId);
          type = PointerEvent::Type::Up;
        } else {
          id = impl_->fingers.Find(e.tfinger.fingerId);
        }
        if (id < 0 || !input) break;
        const Vector2Int d = drawableSize();
        // SDL gives touch positions as 0..1 from the top left, so they scale straight to pixels
        // with y flipped: (0.25, 0.25) on 1080 x 1920 becomes (270, 1440).
        input->QueuePointer({type, id, {e.tfinger.x * d.x, (1.0f - e.tfinger.y) * d.y}});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key queues one press and one release.
        if (e.key.repeat || !input) break;
        input->QueueKey(static_cast<int>(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      default:
        break;
    }
  }
  // Comparing sizes each frame catches a change from any cause, such as a resize or a move to a
  // display of another density, without handling separate window events.
  const Vector2Int d = drawableSize();
  if (d != impl_->lastDrawable) {
    impl_->lastDrawable = d;
    if (input) input->SetScreenSize(Vector2(d.x, d.y));
  }
}

}  // namespace engine
