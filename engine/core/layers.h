// The 32 physics and render layers and their names.
//
// The name table is project-wide content (set once at start-up from the project settings); the
// engine names the built-in layers 0 to 5.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;
inline constexpr std::string_view kUntagged = "Untagged";

namespace LayerMask {
// -1 for an unknown name.
int NameToLayer(std::string_view name);
// Empty for an unnamed layer or an index out of range.
const std::string& LayerToName(int layer);
void SetLayerName(int layer, std::string name);
// Bit mask of the named layers; unknown names are skipped.
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
// Restores the engine's built-in names (tests use this between cases).
void ResetNames();
}  // namespace LayerMask

}  // namespace engine
