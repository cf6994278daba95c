/*
 * Holds the process-wide shader state: one Shader object per built-in, made together on first use,
 * and the global property table. Find searches those objects by name and Get indexes them by kind,
 * so both hand out the same shared instances.
 */
#include "engine/render/shader.h"

#include <array>

#include "engine/core/debug.h"

namespace engine {

namespace {
struct Entry {
  const char* name;
  BuiltinShader kind;
  int queue;
};
// Entries must stay in the order of BuiltinShader, because Get uses the enum's value as the index
// into the table built from them.
constexpr std::array<Entry, 7> kShaders{{
    {"Stretchy/Lit", BuiltinShader::Lit, kRenderQueueGeometry},
    {"Stretchy/Unlit", BuiltinShader::Unlit, kRenderQueueGeometry},
    {"Stretchy/ScreenTexture", BuiltinShader::ScreenTexture, kRenderQueueGeometry},
    {"Stretchy/Dissolve", BuiltinShader::Dissolve, kRenderQueueGeometry},
    {"Stretchy/Skybox", BuiltinShader::Skybox, 1000},
    {"Stretchy/Particle", BuiltinShader::Particle, kRenderQueueTransparent},
    {"Stretchy/LightCone", BuiltinShader::LightCone, kRenderQueueTransparent},
}};

std::array<std::shared_ptr<Shader>, kShaders.size()>& Table() {
  static std::array<std::shared_ptr<Shader>, kShaders.size()> table = [] {
    std::array<std::shared_ptr<Shader>, kShaders.size()> t;
    for (std::size_t i = 0; i < kShaders.size(); ++i)
      t[i] = std::make_shared<Shader>(kShaders[i].name, kShaders[i].kind, kShaders[i].queue);
    return t;
  }();
  return table;
}
}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  for (auto& s : Table())
    if (s->name() == name) return s;
  Debug::LogError("Shader.Find: no shader named '" + std::string(name) + "'");
  return nullptr;
}

std::shared_ptr<Shader> Shader::Get(BuiltinShader kind) {
  return Table()[static_cast<std::size_t>(kind)];
}

PropertyBlock& Shader::Globals() {
  // Built on the first call, so it is ready whenever a caller first needs it.
  static PropertyBlock globals;
  return globals;
}

}  // namespace engine
