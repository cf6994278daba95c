// Names of the render module's types, for headers that only pass them around.
#pragma once

namespace engine {

class RenderSystem;
class RenderBackend;
class Renderer;
class MeshFilter;
class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;
class ParticleSystem;
struct ParticleBurst;
class Camera;
class Skybox;
class Light;
class RenderSettings;
class PostProcessVolume;
struct PostProcessSettings;
class Mesh;
class Material;
class Shader;
class Texture;
class RenderTexture;
class PropertyBlock;
class QualityPreset;
struct Bounds;
struct Ray;

}  // namespace engine
