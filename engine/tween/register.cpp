/*
 * Gives the tween enums their text names in the global type registry, so that content can refer to
 * their values by name.
 */
#include "engine/tween/register.h"

#include "engine/core/type_builder.h"
#include "engine/tween/tween_types.h"

namespace engine {

// The strings are what content spells out, so renaming one breaks data that uses it, while an
// enumerator can be renamed in C++ alone. A new enumerator needs its own entry here to be known by
// name.
void RegisterTweenTypes() {
  auto& registry = TypeRegistry::Global();
  registry.RegisterEnum<LoopType>(
      "LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
  registry.RegisterEnum<UpdateType>("UpdateType", {{"Normal", UpdateType::Normal},
                                                   {"Late", UpdateType::Late},
                                                   {"Fixed", UpdateType::Fixed},
                                                   {"Manual", UpdateType::Manual}});
  registry.RegisterEnum<RotateMode>("RotateMode",
                                    {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});
  registry.RegisterEnum<PathType>("PathType", {{"Linear", PathType::Linear},
                                               {"CatmullRom", PathType::CatmullRom},
                                               {"CubicBezier", PathType::CubicBezier}});
}

}  // namespace engine
