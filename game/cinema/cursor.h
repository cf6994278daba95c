// Cinema.Cursor: a hand-shaped cursor drawn over the whole screen that follows the pointer, so
// play captured on a desktop looks like a finger on a phone. It shows a pressed-hand picture while
// the button is held, can grow a tap ring at each press, fade with the press or the C key, and mark
// its hot spot with a red dot. Every look comes from the settings asset "CursorSetting"
// (assets/CursorSetting.cursor); pictures are made by tools/cursor_pictures.py.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace engine {
class Image;
class RectTransform;
class Sprite;
struct LoadInput;
struct ReadContext;
}  // namespace engine

namespace Cinema {

class SettingData : public engine::Asset {
 public:
  std::shared_ptr<engine::Sprite> normalHand;  // required
  std::shared_ptr<engine::Sprite> tapedHand;   // none: no change while pressed
  int DisplayType = 0;  // 0 always, 1 while held, 2 fade with the press, 3 while C is held, 4 fade with C
  float smooth = 1;     // fraction of the remaining distance moved per frame, clamped to 0..1
  float scale = 1;
  float angle = 0;      // degrees about the screen normal
  bool flip = false;    // mirrored horizontally
  bool centerAdjustment = false;  // show the red hot-spot dot
  engine::Vector2 center{0.5f, 0.5f};  // pivot of the picture, a fraction of its size
  float fadeInSpeed = 10;   // alpha per second
  float fadeOutSpeed = 10;
  float delayInSpeed = 0;   // seconds before the pressed picture shows
  float delayOutSpeed = 0;  // seconds before the normal picture returns
  bool backToCenter = false;  // off screen: glide to the centre instead of stopping
  std::shared_ptr<engine::Sprite> tapedEffect;  // none: no ring
  engine::Color tapedEffectColor{1, 1, 1, 1};
  float effectSpeed = 1;  // ring growth per step, x 0.1 scale units

  static void Reflect(engine::TypeBuilder<SettingData>& t);
};

// Sets only the alpha of the image's colour.
void SetAlpha(engine::Image& image, float alpha);

class Cursor : public engine::Component {
 public:
  // What the cursor follows in a frame: screen pixels, the button held, and its edges.
  struct Pointer {
    engine::Vector2 position{0, 0};
    bool held = false, pressed = false, released = false;
  };
  // When set and returning true, the cursor follows this instead of the mouse (a self-playing
  // level's replayed touches, say).
  std::function<bool(Pointer&)> follow;

  engine::Ref<engine::GameObject> _cursorObject;
  engine::Ref<engine::GameObject> _centerObject;
  engine::Ref<engine::GameObject> _tappedEffectObject;
  engine::Ref<engine::Image> _cursorImage;
  std::shared_ptr<SettingData> _settingData;
  engine::Ref<engine::RectTransform> _rectTransform;
  bool _initialized = false;
  float _alpha = 0;
  bool _changing = false;

  void Init();
  // The cursor's hot spot in screen pixels.
  engine::Vector2 position() const { return position_; }

  static constexpr int kToggleKey = 'c';  // SDL keycode of C

  static void Reflect(engine::TypeBuilder<Cursor>& t);

 protected:
  void OnEnable() override { Init(); }
  // Late, so it shows what this frame's updates did to the pointer.
  void LateUpdate() override;

 private:
  engine::Routine ChangeCursorImage(bool ontaped);
  engine::Routine CoPlayTapEffect();
  engine::Routine FadeIn();
  engine::Routine FadeOut();
  Pointer ReadPointer();
  void Show(const std::shared_ptr<engine::Sprite>& picture);
  void Place(engine::RectTransform& rect, engine::Vector2 pixels) const;
  float ScaleFactor() const;

  engine::Vector2 position_{0, 0};
};

// The loader of the settings asset (".cursor"): the record's fields as JSON, pictures by
// resource path.
std::shared_ptr<engine::Asset> LoadSettingData(const engine::LoadInput& in, engine::ReadContext& ctx);

}  // namespace Cinema
