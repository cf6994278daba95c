/*
 * Keeps one table of 32 layer names, indexed by layer number, which lookups search and
 * SetLayerName edits in place.
 */
#include "engine/core/layers.h"

#include <array>

#include "engine/core/debug.h"

namespace engine::LayerMask {
namespace {
std::array<std::string, kLayerCount> BuiltIn() {
  std::array<std::string, kLayerCount> names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}
// Built on the first call, so it is ready even for code that runs during static initialization.
std::array<std::string, kLayerCount>& Names() {
  static std::array<std::string, kLayerCount> names = BuiltIn();
  return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match layer 3.
  if (name.empty()) return -1;
  const auto& names = Names();
  // If two layers share a name, the lower index wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

const std::string& LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= kLayerCount) return empty;
  return Names()[layer];
}

void SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Debug::LogError("layer index out of range: " + std::to_string(layer));
    return;
  }
  Names()[layer] = std::move(name);
}

std::uint32_t GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names) {
    const int layer = NameToLayer(n);
    // "Default" and "UI" give 1 | 32 = 33; the unsigned 1 keeps the shift to bit 31 well defined.
    if (layer >= 0) mask |= 1u << layer;
  }
  return mask;
}

void ResetNames() { Names() = BuiltIn(); }

}  // namespace engine::LayerMask
