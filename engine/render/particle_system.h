// ParticleSystem: simple CPU particles drawn as camera-facing quads.
//
// Particles are born at the object's position within the emission shape, move in world space
// under gravity, fade and grow towards their end values, and die at the end of their lifetime.
// A playing system emits `rateOverTime` per second and its bursts; a non-looping one stops
// emitting after `duration`. Once stopped with no particle left, `stopAction` runs once
// (deactivating or destroying its object). Time is the scene's scaled frame time.
#pragma once

#include <cstdint>
#include <random>

#include "engine/render/renderer.h"

namespace engine {

enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleShape { Point, Sphere, Cone };

struct ParticleBurst {
  float time = 0;
  int count = 10;
  static void Reflect(TypeBuilder<ParticleBurst>& t);
};

class ParticleSystem : public Renderer {
 public:
  struct Particle {
    Vector3 position, velocity;
    float age = 0, lifetime = 1, size = 1;
    Color color = Color::white();
  };

  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  Vector2 startLifetime{1, 1};  // random between min and max
  Vector2 startSpeed{5, 5};
  Vector2 startSize{1, 1};
  Color startColor = Color::white();
  Color startColor2 = Color::white();  // random between the two colours
  Color endColor = Color::white();     // multiplies the colour at the end of life
  float endSize = 1;                   // multiplies the size at the end of life
  float gravityModifier = 0;
  float drag = 0;
  int maxParticles = 1000;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;  // cone half angle, degrees, around the object's +y
  ParticleStopAction stopAction = ParticleStopAction::None;
  std::uint32_t randomSeed = 0;

  void Play();
  // Stops emitting; living particles play out unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by `dt` seconds (Update does this with the frame's delta).
  void Simulate(float dt);

  Bounds bounds() const override;
  void Collect(const ViewContext& view, std::vector<DrawItem>& out) override;

  static void Reflect(TypeBuilder<ParticleSystem>& t);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Spawn();
  float Rand01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }

  std::vector<Particle> particles_;
  std::minstd_rand rng_;
  std::shared_ptr<Mesh> quads_;
  float time_ = 0;
  float emitDebt_ = 0;
  std::size_t nextBurst_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool stopHandled_ = true;
};

// A particle material: "Stretchy/Particle" with the colour, additive or blended.
std::shared_ptr<Material> CreateParticleMaterial(const Color& color, bool additive);

}  // namespace engine
