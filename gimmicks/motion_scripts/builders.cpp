/*
 * Builds scenery once, at start, by instantiating templates as children of the component's own
 * object. Each Start runs the field checks first and builds nothing if they report a problem, so
 * the loops use templates and indices without testing them again. The rings draw from the scene's
 * shared random generator, so their number affects what later users of it get.
 */
#include "gimmicks/motion_scripts/builders.h"

#include <string>

#include "engine/core/field_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace {

// Copies on every fifth ring from the fifth and past the tenth all take this template.
constexpr int kMarkedTemplate = 2;
// More copies than any level shows is a slip of the keyboard, not a stack: refused, so the level
// still loads at once.
constexpr int kMaxCopies = 1000;

// Only the upper limit is tested: 1000 passes and 1001 is refused. Zero and negative counts pass
// too, and the build loops then run no turns.
void RequireCopyCount(int count, const char* field, std::vector<engine::FieldProblem>& out) {
  if (count > kMaxCopies)
    out.push_back({field, "is " + std::to_string(count) + "; at most " + std::to_string(kMaxCopies) + " copies"});
}

}  // namespace

// ---- ring stack ----

int Rings::TemplateFor(int i, int drawn) { return i > 10 || i % 5 == 4 ? kMarkedTemplate : drawn; }

void Rings::Reflect(engine::TypeBuilder<Rings>& t) {
  t.Field("rings", &Rings::rings)
      .Field("ringNumber", &Rings::ringNumber)
      .Check([](const Rings& r, std::vector<engine::FieldProblem>& out) {
        engine::RequireEntries(r.rings, "rings", out);
        RequireCopyCount(r.ringNumber, "ringNumber", out);
        // The draw leaves the last template out, and rings 4, 9 and past 10 need template 2.
        const std::size_t needed = r.ringNumber > 4 ? kMarkedTemplate + 1 : 2;
        // Four rings are copies 0 to 3, which only use drawn templates, and two templates leave
        // one to draw. A fifth ring is copy 4, which takes index 2 and so needs three. With no
        // rings to build, an empty list is accepted here.
        if (r.ringNumber > 0 && r.rings.size() < needed)
          out.push_back({"rings", "ringNumber " + std::to_string(r.ringNumber) + " needs at least " +
                                      std::to_string(needed) + " templates; it has " + std::to_string(r.rings.size())});
      });
}

void Rings::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  engine::Random& random = scene().random();
  // With three templates the draw gives 0 or 1, so template 2 shows up only on the marked rings.
  const int drawable = static_cast<int>(rings.size()) - 1;
  for (int i = 0; i < ringNumber; ++i) {
    // The draw is made even for rings that ignore it, so each ring uses two random values whatever
    // its template. Copies 4 and 9 take template 2, copy 10 takes the drawn one, and copies from
    // 11 on take template 2.
    const int index = TemplateFor(i, random.Range(0, drawable));
    engine::GameObject& copy = scene().Instantiate(*rings[static_cast<std::size_t>(index)], &transform());
    copy.transform().setLocalPosition({0, static_cast<float>(-i), 0});
    copy.transform().setLocalRotation(engine::Quat::Euler(0, random.Range(0.0f, 360.0f), 0));
  }
}

// ---- row of copies ----

void TemplateFactory::Reflect(engine::TypeBuilder<TemplateFactory>& t) {
  t.Field("prefab", &TemplateFactory::prefab)
      .Field("number", &TemplateFactory::number)
      .Field("interval", &TemplateFactory::interval)
      .Field("initPos", &TemplateFactory::initPos)
      .Field("initQuaternion", &TemplateFactory::initQuaternion)
      .Field("scale", &TemplateFactory::scale)
      .Check([](const TemplateFactory& f, std::vector<engine::FieldProblem>& out) {
        engine::RequireObject(f.prefab, "prefab", out);
        RequireCopyCount(f.number, "number", out);
      });
}

void TemplateFactory::Start() {
  if (engine::ReportFieldProblems(*this)) return;
  const engine::Vector3 own = transform().position();
  for (int i = 0; i < number; ++i) {
    engine::GameObject& copy = scene().Instantiate(*prefab, &transform());
    engine::Transform& t = copy.transform();
    // With the factory at (100, 1, 0), initPos (5, 0, 0) and interval 3, copy 2 lands at (11, 1,
    // 0). World position and rotation are set after parenting, so the parent's own turn does not
    // show in them, but its scale still multiplies the local scale below.
    t.setPosition({initPos.x + static_cast<float>(i) * static_cast<float>(interval), own.y + initPos.y, own.z + initPos.z});
    t.setRotation(engine::Quat::Euler(initQuaternion));
    t.setLocalScale(scale);
  }
}
