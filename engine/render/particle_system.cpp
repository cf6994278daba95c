/*
 * Simulates particles on the CPU and turns them into one mesh of quads facing the camera. Each
 * frame Update passes the time step to Simulate, which emits through Spawn, moves and ages the
 * particles, removes the expired ones and finally runs the stop action. Collect then rebuilds the
 * quads for the view it is given. Particles are placed in world space at birth, so moving the
 * object later does not drag them along.
 */
#include "engine/render/particle_system.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
  t.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

// Seed 0 is replaced by the fixed value 1, so an unseeded system also repeats the same sequence on
// every run.
void ParticleSystem::Awake() { rng_.seed(randomSeed ? randomSeed : 1); }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

// Calling this while already playing does not rewind the cycle; after a stop it starts from time
// 0. Living particles are kept, and the stop action is armed again.
void ParticleSystem::Play() {
  if (!playing_) {
    time_ = 0;
    emitDebt_ = 0;
    nextBurst_ = 0;
  }
  playing_ = true;
  emitting_ = true;
  stopHandled_ = false;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
}

// Works on a stopped system too, and stops early at maxParticles. Re-arming the stop action lets
// it run once these particles have died.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
  stopHandled_ = false;
}

// The order of the random draws is part of the result: adding or moving one changes what a given
// seed produces.
void ParticleSystem::Spawn() {
  Particle p;
  const Transform& t = transform();
  Vector3 localDir{0, 1, 0};
  Vector3 localPos{0, 0, 0};
  switch (shape) {
    case ParticleShape::Point:
      localDir = Vec3::Normalized(Vector3(Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1));
      // The random vector can be zero, which has no direction, so it falls back to straight up.
      if (localDir == Vector3(0)) localDir = {0, 1, 0};
      break;
    case ParticleShape::Sphere: {
      localDir = Vec3::Normalized(Vector3(Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1));
      if (localDir == Vector3(0)) localDir = {0, 1, 0};
      // Volume grows with the cube of the radius, so the cube root keeps particles from crowding
      // the centre: a draw of 0.125 lands at half the radius.
      localPos = localDir * shapeRadius * std::cbrt(Rand01());
      break;
    }
    case ParticleShape::Cone: {
      const float a = Rand01() * 2 * Mathf::PI;
      // The square root spreads births evenly over the base disc. The same r sets the tilt, so
      // particles at the centre go straight up and those at the rim lean most: at r = 0.5 and 25
      // degrees the tilt is 12.5.
      const float r = std::sqrt(Rand01());
      const float tilt = shapeAngle * Mathf::Deg2Rad * r;
      localDir = {std::sin(tilt) * std::cos(a), std::cos(tilt), std::sin(tilt) * std::sin(a)};
      localPos = Vector3(std::cos(a), 0, std::sin(a)) * shapeRadius * r;
      break;
    }
  }
  p.position = t.TransformPoint(localPos);
  p.velocity = t.TransformDirection(localDir) * glm::mix(startSpeed.x, startSpeed.y, Rand01());
  // The minimum keeps the division by lifetime in Collect away from zero.
  p.lifetime = std::max(0.001f, glm::mix(startLifetime.x, startLifetime.y, Rand01()));
  p.size = glm::mix(startSize.x, startSize.y, Rand01());
  p.color = Colors::LerpUnclamped(startColor, startColor2, Rand01());
  particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(scene().time().deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) return;
  if (playing_ && emitting_) {
    const float before = time_;
    time_ += dt;
    float emitUntil = time_;
    // Time past the end of a one-shot system does not count: with duration 5, a step from 4.9 to
    // 5.2 emits for 0.1 s.
    if (!loop && time_ >= duration) emitUntil = duration;
    emitDebt_ += std::max(0.0f, emitUntil - before) * rateOverTime;
    // Fractions carry over between steps: at 10 per second and 0.016 s steps the debt grows by
    // 0.16, giving a particle about every sixth step. Debt is paid even when the system is full,
    // so no backlog bursts out once room appears.
    while (emitDebt_ >= 1) {
      emitDebt_ -= 1;
      if (static_cast<int>(particles_.size()) < maxParticles) Spawn();
    }
    // Bursts fire once per cycle when the cycle time passes them.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(time_, duration)) {
      Emit(bursts[nextBurst_].count);
      ++nextBurst_;
    }
    if (time_ >= duration) {
      if (loop) {
        // The overshoot is kept, so 5.2 of 5 continues at about 0.2, and bursts up to that time
        // fire on the next step. The lower limit avoids fmod by zero.
        time_ = std::fmod(time_, std::max(duration, 0.001f));
        nextBurst_ = 0;
      } else {
        emitting_ = false;
        playing_ = false;
      }
    }
  }
  const Vector3 gravity(0, -9.81f * gravityModifier, 0);
  // Clamped at zero so that a long step halts a particle instead of reversing it: drag 5 over 0.3
  // s would otherwise give -0.5.
  const float damping = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
  // Includes particles born in this step, which therefore age and move by the full dt.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * damping;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Checked after the removal, so the action runs in the same step as the last death. The flag is
  // set first, and Play or Emit must clear it before the action can run again.
  if (!playing_ && particles_.empty() && !stopHandled_) {
    stopHandled_ = true;
    if (stopAction == ParticleStopAction::Disable)
      gameObject().SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy)
      scene().Destroy(gameObject());
  }
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Renderer::bounds();
  Bounds b(particles_[0].position, Vector3(0));
  for (const Particle& p : particles_) {
    // Padding by the full size covers a quad of unchanged size at any camera angle, since its
    // corners reach about 0.71 of the size from the centre.
    b.Encapsulate(p.position - Vector3(p.size));
    b.Encapsulate(p.position + Vector3(p.size));
  }
  return b;
}

void ParticleSystem::Collect(const ViewContext& view, std::vector<DrawItem>& out) {
  if (particles_.empty()) return;
  if (!quads_) quads_ = std::make_shared<Mesh>();
  const std::size_t n = particles_.size();
  std::vector<Vector3> v;
  std::vector<Vector3> nrm;
  std::vector<Vector2> uv;
  std::vector<Color> col;
  std::vector<std::uint32_t> tri;
  v.reserve(n * 4);
  nrm.reserve(n * 4);
  uv.reserve(n * 4);
  col.reserve(n * 4);
  tri.reserve(n * 6);
  // Far particles first, so blended quads overlap correctly.
  std::vector<std::pair<float, std::size_t>> order(n);
  // Depth is negated so an ascending sort puts the farthest first: depths 2 and 9 become -9, -2.
  // Equal depths fall back to the index, which keeps their order stable.
  for (std::size_t i = 0; i < n; ++i) order[i] = {-glm::dot(particles_[i].position - view.position, view.forward), i};
  std::sort(order.begin(), order.end());
  for (auto [d, i] : order) {
    const Particle& p = particles_[i];
    const float t = p.age / p.lifetime;
    // Half the edge length: size 2 with endSize 3, halfway through life, gives 2 * 2 * 0.5 = 2.
    const float half = p.size * glm::mix(1.0f, endSize, t) * 0.5f;
    const Color c = Colors::LerpUnclamped(p.color, {p.color.r * endColor.r, p.color.g * endColor.g,
                                                     p.color.b * endColor.b, p.color.a * endColor.a},
                                          t);
    const Vector3 r = view.right * half, u = view.up * half;
    const auto base = static_cast<std::uint32_t>(v.size());
    // Corners go bottom left, top left, top right, bottom right as the camera sees them; the UVs
    // and indices below rely on this order.
    v.insert(v.end(), {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u});
    for (int k = 0; k < 4; ++k) {
      nrm.push_back(-view.forward);
      col.push_back(c);
    }
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Vertices go first so that the indices pass the range check in SetTriangles.
  quads_->SetVertices(std::move(v));
  quads_->SetNormals(std::move(nrm));
  quads_->SetUVs(std::move(uv));
  quads_->SetColors(std::move(col));
  quads_->SetTriangles(std::move(tri));
  // The quads are already in world space, hence the identity matrix.
  AddItems(quads_, Matrix4x4(1.0f), out, true);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Base<Renderer>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("startColor2", &ParticleSystem::startColor2)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("stopAction", &ParticleSystem::stopAction)
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Method("Play", &ParticleSystem::Play)
      .Method("Clear", &ParticleSystem::Clear)
      .Method("Emit", &ParticleSystem::Emit);
}

std::shared_ptr<Material> CreateParticleMaterial(const Color& color, bool additive) {
  auto m = std::make_shared<Material>(Shader::Get(BuiltinShader::Particle));
  m->name = "Particle";
  m->setColor(color);
  // The blend choice travels as a float property, 1 for additive and 0 for blended.
  m->SetFloat("_Additive", additive ? 1.0f : 0.0f);
  return m;
}

}  // namespace engine
