/*
 * Feeds the scene's rigid bodies and then its enemies through one running hash and formats the
 * result as text. Values are mixed in sequence, so adding, dropping or reordering a field changes
 * the hashes, and earlier results can no longer be compared.
 */
#include "game/main/state_hash.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/enemy/enemy.h"
#include "game/level/level.h"

namespace {

// Keeps one 64-bit state; each byte is XORed in and then multiplied, so the order of calls counts.
class Fnv1a {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 0x100000001b3ull;
    }
  }
  void Text(std::string_view s) {
    Bytes(s.data(), s.size());
    Int(static_cast<std::uint64_t>(s.size()));  // "ab"+"c" and "a"+"bc" differ
  }
  // Takes all eight bytes in memory order, so flags and counts are widened first and the result
  // depends on the machine's byte order.
  void Int(std::uint64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same pose
    // NaN has many bit patterns; all of them enter as this one.
    std::uint32_t bits = std::isnan(f) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(f);
    Bytes(&bits, sizeof bits);
  }
  void Vector(const engine::Vector3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Rotation(const engine::Quaternion& q) {
    Float(q.x);
    Float(q.y);
    Float(q.z);
    Float(q.w);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t StateHash(const engine::Scene& scene) {
  Fnv1a h;
  const auto bodies = scene.FindObjectsOfType<engine::Rigidbody>(true);
  // The count goes in ahead of the list, marking where bodies end and enemies begin.
  h.Int(bodies.size());
  for (const engine::Rigidbody* body : bodies) {
    const engine::Transform& t = body->transform();
    h.Text(t.GetPath());
    h.Int(body->gameObject().activeInHierarchy());
    h.Vector(t.position());
    h.Rotation(t.rotation());
    h.Vector(body->velocity());
    h.Vector(body->angularVelocity());
  }
  const auto enemies = scene.FindObjectsOfType<Enemy>(true);
  h.Int(enemies.size());
  for (const Enemy* enemy : enemies) {
    const engine::Transform& t = enemy->transform();
    h.Text(t.GetPath());
    h.Int(enemy->gameObject().activeInHierarchy());
    h.Int(enemy->killed);
    h.Int(static_cast<std::uint64_t>(enemy->punchId));
    h.Vector(t.position());
    h.Rotation(t.rotation());
    // A missing head or animator adds nothing to the hash.
    if (const engine::Transform* head = enemy->head.get()) h.Rotation(head->rotation());
    if (const engine::Animator* animator = enemy->Animator()) {
      const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
      h.Text(state.name);
      h.Float(state.normalizedTime);
    }
  }
  return h.value();
}

std::string StateHashText(std::uint64_t hash) {
  // Sixteen digits and the terminating zero. Small values are padded: 0xab ends in "ab" after
  // fourteen zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
