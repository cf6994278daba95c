// A fingerprint of where a run ended: every rigid body's pose and motion and every enemy's state,
// in hierarchy order. Two runs with the same assets, flags and seed end with the same hash; a test
// or a designer compares hashes instead of whole scenes.
#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Scene;
}

// 64-bit FNV-1a over the scene's bodies and enemies, inactive ones included. Floats enter by their
// bits, with -0 read as 0, so the hash changes with the least change of a pose.
std::uint64_t StateHash(const engine::Scene& scene);

// The hash as 16 lower-case hex digits, as printed by --state-hash and written to the report.
std::string StateHashText(std::uint64_t hash);
