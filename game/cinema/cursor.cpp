/*
 * Builds a canvas holding a hand picture and a dot, then moves both toward the pointer after the
 * frame's updates. Init loads the settings and either builds the objects or picks up existing
 * children; LateUpdate does nothing until that has succeeded. A frame reads the pointer, eases
 * position_ toward it, places the rectangles, and then starts coroutines for picture swaps, the
 * tap ring and fades. Those coroutines run on across frames, sharing _changing and _alpha, and the
 * ring takes its resting place from position_.
 */
#include "game/cinema/cursor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/json_read.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Cinema {

// The names given here are the keys of the settings JSON, so renaming one means renaming it in the
// asset too.
void SettingData::Reflect(engine::TypeBuilder<SettingData>& t) {
  t.Field("normalHand", &SettingData::normalHand)
      .Field("tapedHand", &SettingData::tapedHand)
      .Field("DisplayType", &SettingData::DisplayType)
      .Field("smooth", &SettingData::smooth)
      .Field("scale", &SettingData::scale)
      .Field("angle", &SettingData::angle)
      .Field("flip", &SettingData::flip)
      .Field("centerAdjustment", &SettingData::centerAdjustment)
      .Field("center", &SettingData::center)
      .Field("fadeInSpeed", &SettingData::fadeInSpeed)
      .Field("fadeOutSpeed", &SettingData::fadeOutSpeed)
      .Field("delayInSpeed", &SettingData::delayInSpeed)
      .Field("delayOutSpeed", &SettingData::delayOutSpeed)
      .Field("backToCenter", &SettingData::backToCenter)
      .Field("tapedEffect", &SettingData::tapedEffect)
      .Field("tapedEffectColor", &SettingData::tapedEffectColor)
      .Field("effectSpeed", &SettingData::effectSpeed);
}

void Cursor::Reflect(engine::TypeBuilder<Cursor>& t) {
  t.Field("_cursorObject", &Cursor::_cursorObject)
      .Field("_centerObject", &Cursor::_centerObject)
      .Field("_tappedEffectObject", &Cursor::_tappedEffectObject);
}

std::shared_ptr<engine::Asset> LoadSettingData(const engine::LoadInput& in, engine::ReadContext& ctx) {
  std::string error;
  // Text that does not parse is reported through the context and gives null, so no half-filled
  // settings object gets out.
  const std::optional<engine::Json> parsed = engine::ReadJson<engine::Json>(in.bytes, &error);
  if (!parsed) {
    ctx.Error(error);
    return nullptr;
  }
  auto data = std::make_shared<SettingData>();
  engine::Codec<SettingData>::Read(*data, *parsed, ctx);
  return data;
}

void SetAlpha(engine::Image& image, float alpha) {
  engine::Color c = image.color();
  c.a = alpha;
  image.setColor(c);
}

float Cursor::ScaleFactor() const {
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  // Place divides by this result, so a missing canvas or a factor of zero or less counts as 1.
  const float f = canvas ? canvas->scaleFactor() : 1.0f;
  return f > 0 ? f : 1.0f;
}

// Rectangles hang from the overlay's bottom-left corner, so a position is screen pixels.
void Cursor::Place(engine::RectTransform& rect, engine::Vector2 pixels) const {
  rect.SetAnchors({0, 0}, {0, 0});
  // Canvas units are pixels divided by the scale factor: at factor 2, pixel (300, 200) becomes
  // (150, 100).
  rect.anchoredPosition = pixels / ScaleFactor();
}

void Cursor::Init() {
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  _settingData = resources ? resources->Load<SettingData>("CursorSetting") : nullptr;
  // Without settings _initialized stays false, which keeps LateUpdate from touching anything.
  if (!_settingData) return;
  if (GetComponent<engine::Canvas>()) {
    // Built before (the component was enabled once already) or placed in the content.
    engine::Transform& t = transform();
    if (t.childCount() > 0) {
      // Children are found by position, not by name: the cursor is child 0 and the dot child 1,
      // the order in which they are created below. Changing that order would swap the two here.
      engine::GameObject& cursor = t.GetChild(0)->gameObject();
      _cursorObject = engine::Ref<engine::GameObject>(cursor);
      _cursorImage = engine::Ref<engine::Image>(cursor.GetComponent<engine::Image>());
      _rectTransform = engine::Ref<engine::RectTransform>(cursor.GetComponent<engine::RectTransform>());
    }
    if (t.childCount() > 1) _centerObject = engine::Ref<engine::GameObject>(t.GetChild(1)->gameObject());
    _initialized = true;
    return;
  }
  engine::Canvas& canvas = gameObject().AddComponent<engine::Canvas>();
  canvas.sortingOrder = 1000;
  gameObject().AddComponent<engine::CanvasScaler>();

  engine::GameObject& cursor = scene().CreateGameObject("Cusor", &transform());
  engine::RectTransform& cursorRect = cursor.AddComponent<engine::RectTransform>();
  _cursorObject = engine::Ref<engine::GameObject>(cursor);
  engine::GameObject& dot = scene().CreateGameObject("CenterImage", &transform());
  _centerObject = engine::Ref<engine::GameObject>(dot);
  engine::RectTransform& dotRect = dot.AddComponent<engine::RectTransform>();
  engine::Image& dotImage = dot.AddComponent<engine::Image>();
  // The dot and the hand lie right under the pointer, so as raycast targets they would catch the
  // taps meant for the interface below.
  dotImage.setRaycastTarget(false);
  if (auto circle = resources->Load<engine::Sprite>("CenterCircle")) {
    dotRect.sizeDelta = circle->size();
    dotImage.setSprite(std::move(circle));
  }
  dotImage.setColor({1, 0, 0, 1});
  dot.transform().setLocalScale({0.1f, 0.1f, 0.1f});
  dot.transform().setLocalPosition({0, 0, 0});

  // With no normal picture the cursor object stays empty and _rectTransform unset; the dot is
  // still placed and follows the pointer.
  if (!_settingData->normalHand) {
    engine::Debug::LogError("カーソル画像が設定されていないよ！");
  } else {
    engine::Image& image = cursor.AddComponent<engine::Image>();
    image.setRaycastTarget(false);
    _cursorImage = engine::Ref<engine::Image>(image);
    // Show works through _cursorObject and _cursorImage, so both must be set before this call.
    Show(_settingData->normalHand);
    _rectTransform = engine::Ref<engine::RectTransform>(cursorRect);
  }
  // A fading cursor waits for its first press unseen.
  if (engine::Image* image = _cursorImage.get();
      image && (_settingData->DisplayType == 2 || _settingData->DisplayType == 4))
    SetAlpha(*image, _alpha);
  _initialized = true;
}

// Swaps the picture and resizes the rectangle to it, so pictures of different sizes are not
// stretched. A null picture leaves the current one in place.
void Cursor::Show(const std::shared_ptr<engine::Sprite>& picture) {
  engine::Image* image = _cursorImage.get();
  engine::GameObject* cursor = _cursorObject.get();
  if (!image || !cursor || !picture) return;
  image->setSprite(picture);
  if (auto* rect = cursor->GetComponent<engine::RectTransform>()) rect->sizeDelta = picture->size();
}

Cursor::Pointer Cursor::ReadPointer() {
  Pointer p;
  // The follow hook has the first say; when it is unset or returns false, pointer 0 of the input
  // system is used.
  if (follow && follow(p)) return p;
  if (const engine::Input* input = scene().GetSystem<engine::Input>()) {
    p.position = input->pointerPosition(0);
    p.held = input->GetPointer(0);
    p.pressed = input->GetPointerDown(0);
    p.released = input->GetPointerUp(0);
  }
  return p;
}

void Cursor::LateUpdate() {
  if (!_initialized || !_settingData) return;
  const SettingData& s = *_settingData;
  const Pointer p = ReadPointer();
  const engine::Input* input = scene().GetSystem<engine::Input>();
  const engine::Vector2 screen = input ? input->screenSize() : engine::Vector2(0, 0);

  if (engine::GameObject* cursor = _cursorObject.get()) {
    engine::Transform& t = cursor->transform();
    t.setLocalRotation(engine::Quat::Euler(0, 0, s.angle));
    // Flipping negates x alone: scale 1.5 becomes (-1.5, 1.5, 1.5).
    t.setLocalScale({s.flip ? -s.scale : s.scale, s.scale, s.scale});
    // The pivot is the point of the picture that lands on the anchored position, so this puts the
    // hot spot, not the middle, on the pointer.
    if (engine::RectTransform* rect = _rectTransform.get()) rect->pivot = s.center;
  }
  // The screen's edges still count as inside. Without an input system the screen size is zero.
  const bool outside = p.position.x < 0 || p.position.y < 0 || p.position.x > screen.x || p.position.y > screen.y;
  if (!outside || s.backToCenter) {
    const engine::Vector2 target =
        outside ? engine::Vector2(std::floor(screen.x / 2), std::floor(screen.y / 2)) : p.position;
    // Moves a fixed share of the remaining distance per frame: with smooth 0.25 and a target 100
    // pixels away, the first two frames cover 25 and then 18.75. At 1 it jumps straight there, at
    // 0 it stays put. An outside pointer without backToCenter skips this step and the cursor holds
    // its place.
    position_ += (target - position_) * std::clamp(s.smooth, 0.0f, 1.0f);
  }
  if (engine::RectTransform* rect = _rectTransform.get()) Place(*rect, position_);
  if (engine::GameObject* dot = _centerObject.get()) {
    if (auto* rect = dot->GetComponent<engine::RectTransform>()) Place(*rect, position_);
    dot->SetActive(s.centerAdjustment);
  }

  // The ring is started inside this branch, so without a pressed picture neither the swap nor the
  // ring happens.
  if (p.pressed && s.tapedHand) {
    StartCoroutine(ChangeCursorImage(true));
    if (s.tapedEffect) StartCoroutine(CoPlayTapEffect());
  }
  if (p.released) StartCoroutine(ChangeCursorImage(false));

  engine::GameObject* cursor = _cursorObject.get();
  engine::Image* image = _cursorImage.get();
  const bool key = input && input->GetKey(kToggleKey);
  switch (s.DisplayType) {
    case 1:
      if (cursor) cursor->SetActive(p.held);
      break;
    case 3:
      if (cursor) cursor->SetActive(key);
      break;
    case 2:
    case 4: {
      // Types 2 and 4 share one path and differ in the source of the edges: the pointer's press
      // and release, or the toggle key's.
      const bool down = s.DisplayType == 2 ? p.pressed : input && input->GetKeyDown(kToggleKey);
      const bool up = s.DisplayType == 2 ? p.released : input && input->GetKeyUp(kToggleKey);
      if (down) {
        if (cursor) cursor->SetActive(true);
        if (image) SetAlpha(*image, -0.1f);
        StartCoroutine(FadeIn());
      }
      if (up) {
        if (image) SetAlpha(*image, 1.1f);
        StartCoroutine(FadeOut());
      }
      // Leaves before the alpha is set to 1 below, which would overwrite the running fade on each
      // frame.
      return;
    }
    default:
      if (cursor) cursor->SetActive(true);
      break;
  }
  if (image) SetAlpha(*image, 1);
}

engine::Routine Cursor::ChangeCursorImage(bool ontaped) {
  // The coroutine's own shared pointer keeps the settings alive across its waits.
  const std::shared_ptr<SettingData> s = _settingData;
  if (ontaped) {
    if (s->delayInSpeed != 0) {
      // Marks that a press is waiting to show its picture, so that a release coming meanwhile can
      // wait for it. With delayInSpeed 0.2 and delayOutSpeed 0.1, a release 0.05 s after the press
      // waits until about 0.25 s, past the pressed picture at 0.2 s, and brings the normal one
      // back at about 0.35 s.
      _changing = true;
      co_yield engine::WaitForSeconds{s->delayInSpeed};
      _changing = false;
    }
    Show(s->tapedHand);
  } else {
    // The pressed picture is still on its way: let it come, then go back.
    if (_changing) co_yield engine::WaitForSeconds{s->delayInSpeed};
    if (s->delayOutSpeed != 0) co_yield engine::WaitForSeconds{s->delayOutSpeed};
    Show(s->normalHand);
  }
}

engine::Routine Cursor::CoPlayTapEffect() {
  const std::shared_ptr<SettingData> s = _settingData;
  engine::GameObject* cursor = _cursorObject.get();
  if (!cursor) co_return;
  // The ring is created at the first tap and reused by later ones, so its picture, colour, parent
  // and scale are all set again below.
  if (!_tappedEffectObject) {
    engine::GameObject& ring = scene().CreateGameObject("TappedEffect", &cursor->transform());
    ring.AddComponent<engine::RectTransform>();
    ring.AddComponent<engine::Image>().setRaycastTarget(false);
    _tappedEffectObject = engine::Ref<engine::GameObject>(ring);
  }
  engine::GameObject* ring = _tappedEffectObject.get();
  engine::Image* image = ring->GetComponent<engine::Image>();
  engine::RectTransform* rect = ring->GetComponent<engine::RectTransform>();
  image->setSprite(s->tapedEffect);
  image->setColor(s->tapedEffectColor);
  rect->sizeDelta = s->tapedEffect->size();
  ring->transform().SetParent(&cursor->transform(), false);
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect->anchoredPosition = {0, 0};
  ring->transform().setLocalPosition({0, 0, 0});
  ring->transform().setLocalScale({0, 0, 0});
  ring->SetActive(true);
  co_yield engine::WaitForEndOfFrame{};
  // The ring may have been destroyed during the wait. The raw pointers taken above are usable only
  // while this reference still holds, hence the same check after the wait in the loop.
  if (!_tappedEffectObject) co_return;
  // It stays where the tap happened while the cursor moves on.
  ring->transform().SetParent(&transform(), true);
  // Place measures from the parent's bottom-left corner, so the ring must already hang from the
  // canvas object instead of the moving cursor.
  Place(*rect, position_);
  // Grows from scale 0 to 2 in steps of 0.1 times effectSpeed: about 20 steps at speed 1, about 10
  // at speed 2. The speed must be above zero for the loop to end.
  while (ring->transform().localScale().x < 2) {
    const float grow = 0.1f * s->effectSpeed;
    ring->transform().setLocalScale(ring->transform().localScale() + engine::Vector3(grow, grow, grow));
    co_yield engine::WaitForSeconds{0.01f};
    if (!_tappedEffectObject) co_return;
  }
  ring->SetActive(false);
}

// Both fades work on _alpha, so one starts from the value the other left. At speed 10 and 0.016 s
// frames a step adds 0.16, and from 0 the seventh step, at 1.12, passes 1 and ends the fade.
engine::Routine Cursor::FadeIn() {
  while (true) {
    _alpha += time().deltaTime() * _settingData->fadeInSpeed;
    if (engine::Image* image = _cursorImage.get()) SetAlpha(*image, _alpha);
    if (_alpha > 1) co_return;
    co_yield engine::WaitForSeconds{0.01f};
  }
}

engine::Routine Cursor::FadeOut() {
  while (true) {
    _alpha -= time().deltaTime() * _settingData->fadeOutSpeed;
    if (engine::Image* image = _cursorImage.get()) SetAlpha(*image, _alpha);
    // The fade ends a little below zero; the cursor object stays active and is merely transparent.
    if (_alpha < 0) co_return;
    co_yield engine::WaitForSeconds{0.01f};
  }
}

}  // namespace Cinema
