// Renders scene depth from the light into one atlas texture and hands that atlas to the surface
// programs. Init comes first, then for each frame BeginFrame, Draw and, for each program in use,
// Apply. Draw stores the settings the map was made with, and Apply reads that copy rather than the
// current frame's, so a map kept over several frames still matches its matrices. A GL context must
// be current throughout, and the define must precede the GL headers or glext.h declares no
// function prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/gl_shadows.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "engine/core/debug.h"
#include "engine/render/shadows.h"

namespace engine::gl {

namespace {

// Clip space (-1..1) to the 0..1 of the map, then into the cascade's tile of the atlas.
Matrix4x4 ToTile(const Vector4& tile) {
  // The tile holds its corner in xy and its size in zw. For the tile (0.5, 0, 0.5, 0.5), x = -1
  // becomes -0.25 + 0.75 = 0.5 and x = 1 becomes 1, the tile's left and right edges.
  Matrix4x4 m(1.0f);
  m[0][0] = 0.5f * tile.z;
  m[1][1] = 0.5f * tile.w;
  m[2][2] = 0.5f;
  m[3] = Vector4(tile.x + 0.5f * tile.z, tile.y + 0.5f * tile.w, 0.5f, 1);
  return m;
}

}  // namespace

// GL gives -1 for a name the linked program does not use, and Apply takes a -1 in `cascades` to
// mean the program reads no shadows.
ShadowMap::Uniforms ShadowMap::Uniforms::Locate(unsigned program) {
  Uniforms u;
  u.cascades = glGetUniformLocation(program, "uShadowCascades");
  u.matrices = glGetUniformLocation(program, "uShadowMatrix");
  u.tiles = glGetUniformLocation(program, "uShadowTiles");
  u.splits = glGetUniformLocation(program, "uShadowSplits");
  u.texel = glGetUniformLocation(program, "uShadowTexel");
  u.origin = glGetUniformLocation(program, "uShadowOrigin");
  u.forward = glGetUniformLocation(program, "uShadowForward");
  u.distance = glGetUniformLocation(program, "uShadowDistance");
  u.strength = glGetUniformLocation(program, "uShadowStrength");
  u.map = glGetUniformLocation(program, "uShadowMap");
  return u;
}

void ShadowMap::Init(unsigned casterProgram) {
  program_ = casterProgram;
  lightViewProj_ = glGetUniformLocation(program_, "uLightViewProj");
  model_ = glGetUniformLocation(program_, "uModel");
  // A map exists from the start, so the samplers of surface programs always see a depth texture.
  EnsureAtlas({1, 1});
}

// The program is only forgotten, not deleted. With program_ at 0, Draw leaves early until Init
// runs again.
void ShadowMap::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteTextures(1, &depth_);
  fbo_ = depth_ = program_ = 0;
  size_ = {0, 0};
}

// A change of size throws the old depths away, so the caller must redraw the map. It also leaves
// framebuffer 0 bound.
void ShadowMap::EnsureAtlas(Vector2Int size) {
  if (depth_ && size == size_) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteTextures(1, &depth_);
  size_ = size;
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering with the comparison gives each look-up a 2 x 2 blend of lit and shadowed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A sampler2DShadow look-up is undefined without compare mode. A point counts as lit when its
  // depth is less than or equal to the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  // With no colour attachment, GL 3.3 calls the framebuffer incomplete unless both buffers are set
  // to none.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Debug::LogError("GL renderer: the " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                    " shadow map is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::Draw(const ShadowSettings& shadows, const std::vector<DrawItem>& casters,
                     const std::function<int(const std::shared_ptr<Mesh>&)>& bindMesh) {
  drawn_ = false;
  if (shadows.cascadeCount < 1 || !program_) {
    // Makes the next Draw with shadows on render afresh instead of reusing an outdated map.
    framesKept_ = 0;
    return;
  }
  // The last map stays, read with the cascades it was drawn with, while the preset is the same.
  const bool sameLayout = settings_.cascadeCount == shadows.cascadeCount &&
                          settings_.mapResolution == shadows.mapResolution &&
                          settings_.updateInterval == shadows.updateInterval && depth_ != 0;
  // With an interval of 3 the map is drawn on one call and kept for two, then redrawn on the
  // fourth; an interval of 1 redraws on every call.
  if (sameLayout && framesKept_ > 0 && framesKept_ < shadows.updateInterval) {
    ++framesKept_;
    drawn_ = true;
    return;
  }
  EnsureAtlas(ShadowAtlasSize(shadows.mapResolution, shadows.cascadeCount));
  settings_ = shadows;
  drawn_ = true;
  framesKept_ = 1;
  ++passes_;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_.x, size_.y);
  // A leftover scissor box or a closed depth mask would limit glClear too and leave old depths in
  // the atlas.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Only the faces turned away from the light: a closed mesh casts with its far side (no surface
  // shadows itself), and a one-sided ground facing the sun, which could shadow nothing, costs no
  // pixels of the map. The offset covers what is left of the difference.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(program_);
  for (int c = 0; c < shadows.cascadeCount; ++c) {
    const Vector4 tile = ShadowTileRect(c, shadows.cascadeCount);
    // The rectangle is in fractions of the atlas and comes from the same function Apply uses, so
    // writing and reading agree. Clipping to the viewport keeps casters out of neighbouring tiles.
    glViewport(static_cast<GLint>(tile.x * size_.x), static_cast<GLint>(tile.y * size_.y),
               static_cast<GLsizei>(tile.z * size_.x), static_cast<GLsizei>(tile.w * size_.y));
    glUniformMatrix4fv(lightViewProj_, 1, GL_FALSE, &shadows.lightViewProj[c][0][0]);
    for (const DrawItem& item : casters) {
      const int count = bindMesh(item.mesh);
      // The indices come from the element buffer of the vertex array that bindMesh has just bound.
      if (count <= 0) continue;
      glUniformMatrix4fv(model_, 1, GL_FALSE, &item.model[0][0]);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    }
  }
  // Offset and front culling would otherwise leak into later draws. The atlas framebuffer and the
  // last tile's viewport stay set, so the next pass must bind its own.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glBindVertexArray(0);
}

void ShadowMap::Apply(const Uniforms& u) const {
  if (u.cascades < 0) return;
  glActiveTexture(GL_TEXTURE0 + kUnit);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glActiveTexture(GL_TEXTURE0);
  // Set even when there are no shadows: samplers start at unit 0, and two sampler types sharing a
  // unit make a draw call fail.
  glUniform1i(u.map, kUnit);
  if (!drawn_) {
    glUniform1i(u.cascades, 0);
    return;
  }
  const ShadowSettings& s = settings_;
  Matrix4x4 m[kMaxShadowCascades];
  Vector4 tiles[kMaxShadowCascades];
  for (int c = 0; c < s.cascadeCount; ++c) {
    tiles[c] = ShadowTileRect(c, s.cascadeCount);
    // The shader does not divide by w, so the light's projection must be orthographic.
    m[c] = ToTile(tiles[c]) * s.lightViewProj[c];
  }
  glUniform1i(u.cascades, s.cascadeCount);
  glUniformMatrix4fv(u.matrices, s.cascadeCount, GL_FALSE, &m[0][0][0]);
  glUniform4fv(u.tiles, s.cascadeCount, &tiles[0][0]);
  glUniform4f(u.splits, s.splitDistance[0], s.splitDistance[1], s.splitDistance[2], s.splitDistance[3]);
  glUniform4f(u.texel, s.texelSize[0], s.texelSize[1], s.texelSize[2], s.texelSize[3]);
  glUniform3f(u.origin, s.viewOrigin.x, s.viewOrigin.y, s.viewOrigin.z);
  glUniform3f(u.forward, s.viewForward.x, s.viewForward.y, s.viewForward.z);
  glUniform1f(u.distance, s.distance);
  glUniform1f(u.strength, s.strength);
}

}  // namespace engine::gl
