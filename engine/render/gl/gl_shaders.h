// GLSL 3.30 sources of the built-in shaders, kept apart from the GL plumbing.
#pragma once

namespace engine::gl {

// Every surface shader uses this vertex stage (attributes: 0 position, 1 normal, 2 uv, 3 colour).
extern const char* const kSurfaceVertex;
// Lit fragment stages are kLighting followed by their own part.
extern const char* const kLighting;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
extern const char* const kScreenTextureFragment;
extern const char* const kDissolveFragment;
extern const char* const kParticleFragment;
extern const char* const kLightConeFragment;
// The shadow map's casters: depth only (attribute 0 position; uModel, uLightViewProj).
extern const char* const kShadowCasterVertex;
extern const char* const kShadowCasterFragment;
// Full-screen stages (no attributes: a triangle from gl_VertexID).
extern const char* const kFullscreenVertex;
extern const char* const kSkyFragment;
extern const char* const kPostFragment;
// Overlay batches (attributes: 0 position in screen pixels, 1 colour, 2 uv).
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace engine::gl
