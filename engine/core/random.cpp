/*
 * Produces random numbers, directions and points from a 128-bit state. Everything draws through
 * Next(), so the order and number of draws decide what a saved state replays: changing either in
 * one method shifts all later results.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Advances x by reference, so successive calls with the same variable give different words.
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Random::State Seeded(std::uint32_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  Random::State state{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                      static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
  if (state == Random::State{}) state.s0 = 1;
  return state;
}

}  // namespace

Random::Random(std::uint32_t seed) : state_(Seeded(seed)) {}

void Random::InitState(int seed) { state_ = Seeded(static_cast<std::uint32_t>(seed)); }

// An all-zero state gives the same sequence as seed 0.
void Random::setState(const State& state) { state_ = state == State{} ? Seeded(0) : state; }

std::uint32_t Random::Next() {
  std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
  state_.s0 = state_.s1;
  state_.s1 = state_.s2;
  state_.s2 = state_.s3;
  state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ (t ^ (t >> 8));
  return state_.s3;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // Equal bounds use up no draw, unlike every other call.
  if (minInclusive == maxExclusive) return minInclusive;
  // 64-bit arithmetic, because the distance between two ints can exceed the int range.
  const std::int64_t low = std::min(minInclusive, maxExclusive);
  const std::int64_t high = std::max(minInclusive, maxExclusive);
  const std::uint64_t span = static_cast<std::uint64_t>(high - low);  // 1 .. 2^32 - 1
  // One draw scaled into the span (multiply-shift); the bias is below span / 2^32.
  const std::uint64_t offset = (static_cast<std::uint64_t>(Next()) * span) >> 32;
  // With bounds 0 and 10, a draw of 2^31 gives offset 5; the largest possible offset is 9.
  if (minInclusive < maxExclusive) return static_cast<int>(low + static_cast<std::int64_t>(offset));
  return static_cast<int>(high - static_cast<std::int64_t>(offset));  // (max, min]
}

float Random::value() {
  // 24 bits over 2^24 - 1 steps, so both 0 and 1 can come out.
  return static_cast<float>(Next() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  const float result = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding must not step past the bounds.
  const float lo = std::min(minInclusive, maxInclusive);
  const float hi = std::max(minInclusive, maxInclusive);
  return std::clamp(result, lo, hi);
}

Vector3 Random::onUnitSphere() {
  // Uniform height gives uniform area on a sphere. For z = 0.6 the ring's radius is 0.8.
  const float z = Range(-1.0f, 1.0f);
  const float angle = value() * 2.0f * Mathf::PI;
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 Random::insideUnitSphere() {
  const Vector3 direction = onUnitSphere();
  // Volume grows with the cube of the radius, so 0.125 maps to radius 0.5.
  return direction * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
  const float angle = value() * 2.0f * Mathf::PI;
  // Area grows with the square, so 0.25 maps to radius 0.5.
  const float r = std::sqrt(value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

}  // namespace engine
