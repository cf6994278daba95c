/*
 * Keeps every material with a shader: the constructor replaces null by the built-in Lit and
 * setShader refuses it, so the other methods use shader_ without a check.
 */
#include "engine/render/material.h"

#include "engine/core/debug.h"

namespace engine {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
  if (!shader_) shader_ = Shader::Get(BuiltinShader::Lit);
}

Material::Material(const Material& other)
    : Asset(), name(other.name), shader_(other.shader_), props_(other.props_), renderQueue_(other.renderQueue_) {}

void Material::setShader(std::shared_ptr<Shader> shader) {
  if (!shader) {
    Debug::LogError("Material.shader: a material needs a shader; kept '" + shader_->name() + "'");
    return;
  }
  shader_ = std::move(shader);
}

// Zero is a valid queue of its own; only negative values fall through to the shader.
int Material::renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }

}  // namespace engine
