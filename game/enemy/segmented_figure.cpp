/*
 * Turns a list of primitives placed on bones into one skinned mesh. Awake calls Build, which
 * resolves the renderer, copies the usable parts and hands them to the engine's builder; Build is
 * also reflected by name.
 */
#include "game/enemy/segmented_figure.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/render/skinned_mesh_renderer.h"

void SegmentedFigurePart::Reflect(engine::TypeBuilder<SegmentedFigurePart>& t) {
  t.Field("bone", &SegmentedFigurePart::bone)
      .Field("primitive", &SegmentedFigurePart::primitive)
      .Field("position", &SegmentedFigurePart::position)
      .Field("rotation", &SegmentedFigurePart::rotation)
      .Field("scale", &SegmentedFigurePart::scale)
      .Field("color", &SegmentedFigurePart::color);
}

void SegmentedFigure::Reflect(engine::TypeBuilder<SegmentedFigure>& t) {
  t.Field("renderer", &SegmentedFigure::renderer).Field("parts", &SegmentedFigure::parts).Method("Build", &SegmentedFigure::Build);
}

void SegmentedFigure::Build() {
  // An assigned renderer wins over the one on this object; with neither, nothing is built.
  engine::SkinnedMeshRenderer* target = renderer ? renderer.get() : GetComponent<engine::SkinnedMeshRenderer>();
  if (!target) return;
  std::vector<engine::FigurePart> built;
  built.reserve(parts.size());
  for (const SegmentedFigurePart& p : parts) {
    // The engine's part takes a raw bone pointer, so empty references stop here.
    if (!p.bone) continue;
    built.push_back({p.bone.get(), p.primitive, p.position, p.rotation, p.scale, p.color});
  }
  engine::BuildSegmentedFigure(*target, built);
}
