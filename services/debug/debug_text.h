// DebugText: a UI graphic that draws text from a 16 x 16 glyph sheet, without a font engine, so
// the frame-time overlay costs one mesh and no glyph rasterising.
//
// Character code n is the sheet's cell at column n % 16 and row n / 16 counted from the top; cell
// 127 is solid and textures the background. A glyph is `charWidth` wide and twice as tall,
// hanging down from the pen; the pen starts `margin` inside the top-left corner, a line feed
// returns it and moves it down by `lineHeight`, every other character advances it by
// `charWidth` + `charSpace`. Only codes above the space are drawn.
#pragma once

#include <memory>
#include <string>

#include "engine/core/reflection.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace Orvane::HyperCasual {

class DebugText : public engine::Graphic {
 public:
  // The centre of the solid cell 127.
  static constexpr float kSolidU = 0.96875f, kSolidV = 0.53125f;

  std::shared_ptr<engine::Texture> fontTexture;
  engine::Color backGroundColor{0, 0, 0, 0.5f};
  float charWidth = 16;
  float charSpace = 1;
  float lineHeight = 36;
  float margin = 8;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  std::shared_ptr<engine::Texture> mainTexture() const override { return fontTexture; }

  static void Reflect(engine::TypeBuilder<DebugText>& t);

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  std::string text_;
};

}  // namespace Orvane::HyperCasual
