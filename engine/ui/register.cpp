/*
 * Tells the engine's global registries about the UI module and supplies the loaders that turn raw
 * file bytes into fonts and sprites. RegisterUiTypes fills the type registry with enums, one
 * record and the components, then binds each loader function to a file extension. The loaders
 * share one contract: problems go to the ReadContext, and a null result means that no asset could
 * be built. Sprites have two routes, a JSON description that names a texture, or an image file
 * wrapped whole.
 */
#include "engine/ui/register.h"

#include "engine/core/json_read.h"
#include "engine/core/type_builder.h"
#include "engine/core/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Font::FromBytes signals failure with a null font and a message in error. The message is passed
// on to ctx and the null is returned as the result.
std::shared_ptr<Asset> LoadFont(const LoadInput& in, ReadContext& ctx) {
  std::string error;
  auto font = Font::FromBytes(in.bytes, &error);
  if (!font) ctx.Error(error);
  return font;
}

// {"texture": "Textures/Atlas", "rect": [x, y, width, height]}; "rect" is optional.
std::shared_ptr<Asset> LoadSpriteFile(const LoadInput& in, ReadContext& ctx) {
  std::string error;
  const std::optional<Json> parsed = ReadJson<Json>(in.bytes, &error);
  // Text that is not JSON, or JSON that is not an object, ends the load with null. Later problems
  // are only reported and reading goes on, so one pass can list several bad keys, and the sprite
  // is still returned.
  if (!parsed) {
    ctx.Error(error);
    return nullptr;
  }
  const Json& j = *parsed;
  if (!j.is_object()) {
    ctx.Error("expected an object with \"texture\" and optionally \"rect\"");
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope scope(ctx, it.key());
    if (it.key() == "texture") {
      Codec<std::shared_ptr<Texture>>::Read(sprite->texture, it.value(), ctx);
    } else if (it.key() == "rect") {
      // The four numbers arrive as a Vector4, so z carries the width and w the height: [16, 0, 32,
      // 24] becomes x 16, y 0, width 32, height 24. If the read fails, the sprite keeps its
      // default rect.
      Vector4 r{0, 0, 0, 0};
      if (Codec<Vector4>::Read(r, it.value(), ctx)) {
        if (r.z < 0 || r.w < 0) ctx.Error("width and height must not be negative");
        sprite->rect = {r.x, r.y, r.z, r.w};
      }
    } else {
      ctx.Error("unknown key (expected texture, rect)");
    }
  }
  // Checked after the loop because a key that is absent never reaches the loop body.
  if (!j.contains("texture")) ctx.Error("missing \"texture\"");
  return sprite;
}

// A texture file as a sprite of the whole texture, through the texture's own loader.
std::shared_ptr<Asset> LoadTextureAsSprite(const LoadInput& in, ReadContext& ctx) {
  // The nested load needs the context's loadAsset callback; when it is unset the result is null
  // with no error reported.
  if (!ctx.loadAsset) return nullptr;
  // Asks for the same resource path again, this time as a Texture. The cast gives null both when
  // nothing was loaded and when the asset is of another type, so one test covers both.
  auto texture = std::dynamic_pointer_cast<Texture>(ctx.loadAsset(typeid(Texture), in.resourcePath));
  if (!texture) {
    ctx.Error("no texture loader could read it");
    return nullptr;
  }
  return std::make_shared<Sprite>(std::move(texture));
}

}  // namespace

void RegisterUiTypes() {
  auto& r = TypeRegistry::Global();
  // The strings are the registered names and are independent of the C++ identifiers, so renaming
  // an enumerator in code leaves its registered name as it was.
  r.RegisterEnum<CanvasScaler::ScaleMode>("CanvasScaler.ScaleMode", {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                                     {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
  r.RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
  r.RegisterEnum<HorizontalWrapMode>("HorizontalWrapMode", {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
  r.RegisterEnum<VerticalWrapMode>("VerticalWrapMode", {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
  r.RegisterEnum<Selectable::Transition>("Selectable.Transition", {{"None", Selectable::Transition::None},
                                                                   {"ColorTint", Selectable::Transition::ColorTint}});
  // ColorBlock is a plain value held in Selectable's colors field, not something attached to an
  // object, so it is registered as a record.
  r.RegisterRecord<ColorBlock>("ColorBlock");

  r.RegisterComponent<RectTransform>("RectTransform");
  r.RegisterComponent<Canvas>("Canvas");
  r.RegisterComponent<CanvasScaler>("CanvasScaler");
  r.RegisterComponent<GraphicRaycaster>("GraphicRaycaster");
  r.RegisterComponent<RaycastCatcher>("RaycastCatcher");
  r.RegisterComponent<Image>("Image");
  r.RegisterComponent<Text>("Text");
  r.RegisterComponent<Button>("Button");
  r.RegisterComponent<Toggle>("Toggle");

  Resources::RegisterLoader<Font>({".ttf"}, LoadFont);
  Resources::RegisterLoader<Sprite>({".sprite"}, LoadSpriteFile);
  // Sprite has two loaders, told apart by extension: ".sprite" is parsed as JSON, while ".png"
  // goes through the Texture loader.
  Resources::RegisterLoader<Sprite>({".png"}, LoadTextureAsSprite);
}

}  // namespace engine
