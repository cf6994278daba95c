/*
 * Holds the GLSL source of each program stage as string constants; nothing here calls GL. Stages
 * are tied together by name alone: an `out` of the vertex text feeds the `in` of the same name in
 * the fragment text, and uniforms are looked up by their spelling, so renaming one means changing
 * every stage and lookup that uses it. kLighting opens with the #version line and has no main,
 * while the lit and dissolve parts have a main and no #version, so they compile only when appended
 * to it. The other constants are whole stages.
 */
#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {

// The world position is worked out first because both the lighting and the projection need it. The
// object-space position passes through untouched, which keeps the dissolve noise fixed to the mesh
// while it moves. _MainTex_ST is scale in xy and offset in zw: (2, 2, 0.5, 0) takes uv (0.25, 0.5)
// to (1, 1). GL starts uniforms at zero, so a program that never sets it would read one single
// texel everywhere.
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 _MainTex_ST;
out vec3 vWorldPos;
out vec3 vObjectPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorldPos = w.xyz;
  vObjectPos = aPos;
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Lighting shared by the lit surfaces: the sun (with its cascaded shadow map), the ambient sky, a
// fresnel reflection of the sky, and up to 8 search lights with a soft rim between the cone and
// penumbra cosines.
const char* const kLighting = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vObjectPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uReflection;
uniform vec4 _Color;
uniform vec4 _DiffColor;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _ScreenColor;
uniform vec4 _EmissionColor;
uniform vec4 _SpotLightPositions[8];
uniform vec4 _SpotLightDirections[8];
uniform float _SpotLightConeCoses[8];
uniform float _SpotLightPenumbraCoses[8];
uniform float _SpotLightIntensities[8];
uniform vec4 _SpotLightColors[8];
uniform int _SpotLightCount;
uniform int uShadowCascades;
uniform mat4 uShadowMatrix[4];
uniform vec4 uShadowTiles[4];
uniform vec4 uShadowSplits;
uniform vec4 uShadowTexel;
uniform vec3 uShadowOrigin;
uniform vec3 uShadowForward;
uniform float uShadowDistance;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
// False when the material has no main texture: its white stand-in would only multiply by one.
uniform bool uMainTexSet;
vec4 MainTex(vec2 uv) { return uMainTexSet ? texture(_MainTex, uv) : vec4(1.0); }

// How much of the sun reaches P: the cascade its view depth falls in, looked up a texel and a
// half off the surface (no self-shadowing acne), faded out over the last tenth of the distance.
// Four filtered lookups half a texel apart blur each edge over two texels, so a thin caster such
// as the arm throws a smooth band instead of a staircase. A point outside its cascade's tile is
// lit: the tile holds every shadow cast in its slice.
float SunShadow(vec3 P, vec3 N) {
  if (uShadowCascades <= 0) return 1.0;
  float depth = dot(P - uShadowOrigin, uShadowForward);
  if (depth >= uShadowDistance) return 1.0;
  int i = 0;
  while (i < uShadowCascades - 1 && depth > uShadowSplits[i]) ++i;
  vec4 s = uShadowMatrix[i] * vec4(P + N * (uShadowTexel[i] * 2.0), 1.0);
  vec4 tile = uShadowTiles[i];
  if (any(lessThan(s.xy, tile.xy)) || any(greaterThan(s.xy, tile.xy + tile.zw))) return 1.0;
  vec2 h = 0.5 / vec2(textureSize(uShadowMap, 0));
  float lit = 0.25 * (texture(uShadowMap, vec3(s.xy + vec2(-h.x, -h.y), s.z)) +
                      texture(uShadowMap, vec3(s.xy + vec2(h.x, -h.y), s.z)) +
                      texture(uShadowMap, vec3(s.xy + vec2(-h.x, h.y), s.z)) +
                      texture(uShadowMap, vec3(s.xy + vec2(h.x, h.y), s.z)));
  float fade = smoothstep(uShadowDistance * 0.9, uShadowDistance, depth);
  return mix(1.0, lit, uShadowStrength * (1.0 - fade));
}

vec3 Lighting(vec3 albedo, vec3 N, vec3 P) {
  vec3 V = normalize(uCameraPos - P);
  vec3 L = -uLightDir;
  float ndl = max(dot(N, L), 0.0);
  if (ndl > 0.0) ndl *= SunShadow(P, N);
  vec3 H = normalize(L + V);
  float spec = pow(max(dot(N, H), 0.0), mix(8.0, 96.0, _Glossiness)) * _Glossiness * ndl;
  vec3 c = albedo * (uAmbient + uLightColor * ndl) + uLightColor * spec;
  for (int i = 0; i < 8; ++i) {
    if (i >= _SpotLightCount) break;
    vec3 toLight = _SpotLightPositions[i].xyz - P;
    float dist = max(length(toLight), 1e-4);
    vec3 l = toLight / dist;
    float cosAngle = dot(-l, normalize(_SpotLightDirections[i].xyz));
    float inner = _SpotLightConeCoses[i];
    float outer = _SpotLightPenumbraCoses[i];
    float k = outer < inner ? smoothstep(outer, inner, cosAngle) : step(inner, cosAngle);
    c += albedo * _SpotLightColors[i].rgb * _SpotLightIntensities[i] * k * max(dot(N, l), 0.0);
  }
  float fresnel = pow(1.0 - max(dot(N, V), 0.0), 4.0);
  c += uAmbient * fresnel * 0.25 * uReflection;
  return c + _EmissionColor.rgb;
}

// The level-wide screen colour: the lit colour's brightness in that colour, by its alpha.
vec3 ScreenTint(vec3 c) {
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  return mix(c, _ScreenColor.rgb * (0.25 + lum), _ScreenColor.a);
}
)";

// Needs kLighting in front of it for the inputs, the uniforms and the functions it calls. The
// normal is flipped on back faces so a two-sided surface is lit on the side being seen, and
// normalized again because interpolation between vertices shortens it. Lighting and tint touch
// only the colour; alpha goes out as the plain product of texture, material and vertex alpha.
const char* const kLitFragment = R"(
void main() {
  vec4 albedo = MainTex(vUV) * _Color * _DiffColor * vColor;
  vec3 N = normalize(gl_FrontFacing ? vNormal : -vNormal);
  fragColor = vec4(ScreenTint(Lighting(albedo.rgb, N, vWorldPos)), albedo.a);
}
)";

// _RatioRange (default 0, 1) gives the _Ratio at which the surface is whole and the one at which it
// is gone, so a material can take a script's own range of ratios.
const char* const kDissolveFragment = R"(
uniform float _Ratio;
uniform vec4 _RatioRange;
uniform vec4 _EdgeColor;
uniform float _EdgeWidth;
float Hash(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float Noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x), mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x), mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y),
             f.z);
}
void main() {
  float n = Noise(vObjectPos * 6.0) * 0.65 + Noise(vObjectPos * 13.0) * 0.35;
  float span = _RatioRange.y - _RatioRange.x;
  float gone = abs(span) > 1e-6 ? (_Ratio - _RatioRange.x) / span : _Ratio;
  if (n < gone) discard;
  vec4 albedo = MainTex(vUV) * _Color * _DiffColor * vColor;
  vec3 N = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 c = ScreenTint(Lighting(albedo.rgb, N, vWorldPos));
  if (gone > 0.0 && n < gone + _EdgeWidth) c = _EdgeColor.rgb;
  fragColor = vec4(c, albedo.a);
}
)";

// Stands alone, without kLighting, so it repeats the ScreenTint formula and the two must be kept
// in step. The 0.25 keeps dark areas from going black under a full tint: at _ScreenColor alpha 1,
// black becomes a quarter of the screen colour and white becomes 1.25 times it, while alpha 0
// leaves the colour as it was.
const char* const kUnlitFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _ScreenColor;
void main() {
  vec4 c = texture(_MainTex, vUV) * _Color * vColor;
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(mix(c.rgb, _ScreenColor.rgb * (0.25 + lum), _ScreenColor.a), c.a);
}
)";

// What lies behind the surface, from the scene capture, bent a little along the surface's normal,
// with a rim in _RimColor (by its alpha) where the surface turns away, so the shape still reads.
// Vertex colours are not applied: the surface shows the scene, not its own paint.
const char* const kScreenTextureFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
out vec4 fragColor;
uniform vec2 uViewportSize;
uniform vec3 uCameraPos;
uniform sampler2D _SceneTexture;
uniform vec4 _Color;
uniform vec4 _ScreenColor;
uniform vec4 _RimColor;
uniform float _Distortion;
void main() {
  vec3 N = normalize(vNormal);
  vec2 uv = gl_FragCoord.xy / uViewportSize + N.xy * _Distortion;
  vec4 c = texture(_SceneTexture, uv) * _Color;
  float rim = pow(1.0 - abs(dot(N, normalize(uCameraPos - vWorldPos))), 3.0);
  c.rgb = mix(c.rgb, _RimColor.rgb, rim * _RimColor.a);
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(mix(c.rgb, _ScreenColor.rgb * (0.25 + lum), _ScreenColor.a), c.a);
}
)";

// Has no _ScreenColor term, so particles keep their own colours when the other surfaces are
// tinted. Texture, material and vertex colour multiply, alpha included, so a zero alpha in one of
// them gives zero in the result.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
  fragColor = texture(_MainTex, vUV) * _Color * vColor;
}
)";

// Position sits at location 0 as in kSurfaceVertex, so a mesh's vertex array serves both passes
// unchanged. The model matrix is applied first, then the light's combined matrix for the cascade
// being drawn.
const char* const kShadowCasterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// The body is empty because the rasterizer writes depth by itself and the target has no colour to
// fill. No texture or alpha is read, so a caster throws the shadow of its full geometry, even
// where its material would be see-through.
const char* const kShadowCasterFragment = R"(#version 330 core
void main() {}
)";

// A beam of light seen from outside: bright at the lamp, gone at the far end and where the
// surface is seen edge-on, so the cone has no hard outline.
const char* const kLightConeFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec4 _Color;
uniform vec4 _SpotLightColor;
uniform float _SpotLightIntensity;
void main() {
  vec3 N = normalize(vNormal);
  float facing = abs(dot(N, normalize(uCameraPos - vWorldPos)));
  float along = clamp(vUV.y, 0.0, 1.0);
  float k = facing * facing * along * along * _Color.a;
  fragColor = vec4(_SpotLightColor.rgb * _Color.rgb * _SpotLightIntensity * k, 1.0);
}
)";

// Draw it with three vertices. Ids 0, 1 and 2 give p = (0,0), (2,0), (0,2) and so corners (-1,-1),
// (3,-1), (-1,3): one triangle that covers the screen, with vUV running 0 to 1 across the visible
// part. With z equal to w the depth is exactly 1, the far plane, so a depth test against a buffer
// cleared to 1 must use less-or-equal for it to pass.
const char* const kFullscreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Unprojects the pixel on the near and the far plane and takes the difference, so the camera's
// position cancels out and only the view direction is left. The division by w must come before the
// subtraction. Up and down blend from the same horizon colour, so there is no seam at dir.y = 0.
// With _Exponent 1.5 a height of 0.125 gives 0.125^(2/3) = 0.25, a quarter of the way to the top
// colour; the floor of 0.01 prevents a division by zero.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exponent;
uniform vec4 _ScreenColor;
void main() {
  vec4 a = uInvViewProj * vec4(vUV * 2.0 - 1.0, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float e = max(_Exponent, 0.01);
  vec3 c = dir.y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(dir.y, 1.0 / e))
                        : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-dir.y, 1.0 / e));
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(mix(c, _ScreenColor.rgb * (0.25 + lum), _ScreenColor.a), 1.0);
}
)";

// The order matters: exposure, contrast, saturation, filter, then vignette, so the vignette colour
// is not graded. Exposure is in stops (1 doubles the light) and contrast pivots on 0.5, so 0.75 at
// contrast 2 becomes 1. Values may leave 0..1 on the way and are clamped only at the end. The
// vignette distance is scaled to 1 in the corners, where smoothstep gives about 0.88 of uVignette;
// below 0.45 the picture is untouched.
const char* const kPostFragment = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uFilter;
uniform float uVignette;
uniform vec3 uVignetteColor;
void main() {
  vec3 c = texture(uScene, vUV).rgb * exp2(uExposure);
  c = (c - 0.5) * uContrast + 0.5;
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(lum), c, uSaturation) * uFilter;
  float d = length(vUV - 0.5) * 1.41421356;
  c = mix(c, uVignetteColor, smoothstep(0.45, 1.15, d) * uVignette);
  fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Maps pixels to clip space with y = 0 at the bottom: on an 800 x 600 screen (400, 150) lands at
// (0, -0.5). The z of the position is dropped and depth is constant, so it cannot order
// overlapping shapes. Colour is at location 1 and uv at 2, unlike the surface layout, so the two
// kinds of vertex array cannot be swapped.
const char* const kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  gl_Position = vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is sampled for every shape, so a plain coloured one needs a white texture bound to
// come out in its vertex colour.
const char* const kOverlayFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
  fragColor = texture(uTex, vUV) * vColor;
}
)";

}  // namespace engine::gl
