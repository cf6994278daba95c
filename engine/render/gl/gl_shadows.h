// The main light's shadow map on the GL backend: a depth atlas with one tile per cascade, drawn
// before the views of a frame and read by the lit surfaces through sampler2DShadow.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/render_frame.h"

namespace engine::gl {

class ShadowMap {
 public:
  // The texture unit the map is bound to for surface programs (above their own samplers).
  static constexpr int kUnit = 8;

  // Where a surface program reads the map; -1 for a program that does not.
  struct Uniforms {
    int cascades = -1, matrices = -1, tiles = -1, splits = -1, texel = -1, origin = -1, forward = -1, distance = -1,
        strength = -1, map = -1;
    static Uniforms Locate(unsigned program);
  };

  // `casterProgram` (kShadowCasterVertex and kShadowCasterFragment) stays its builder's.
  void Init(unsigned casterProgram);
  void Release();

  // No shadows this frame until Draw.
  void BeginFrame() { drawn_ = false; }
  // Draws the casters into every cascade's tile. `bindMesh` binds a mesh's vertex array and
  // gives its index count.
  void Draw(const ShadowSettings& shadows, const std::vector<DrawItem>& casters,
            const std::function<int(const std::shared_ptr<Mesh>&)>& bindMesh);
  // Binds the map and writes the cascades to a surface program in use (none when not drawn).
  void Apply(const Uniforms& u) const;
  // Passes drawn into the map so far (a kept map draws none).
  long long passes() const { return passes_; }

 private:
  void EnsureAtlas(Vector2Int size);

  unsigned program_ = 0, fbo_ = 0, depth_ = 0;
  int lightViewProj_ = -1, model_ = -1;
  Vector2Int size_{0, 0};
  ShadowSettings settings_;
  bool drawn_ = false;
  int framesKept_ = 0;  // frames the current map has served, its own included
  long long passes_ = 0;
};

}  // namespace engine::gl
