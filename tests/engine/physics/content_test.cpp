// Physics components configured by content.
#include "engine/core/resources.h"
#include "engine/core/serialize.h"
#include "engine/physics/register.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/asset_dir.h"
#include "tests/support/log_recorder.h"

namespace physics_test {
namespace {

// The centre offset of 0.25 is half the box's height of 0.5, which puts its bottom face at the
// object's origin. At rest on the floor the crate's position is therefore y 0. The sensor child
// has no body, so it must attach to the crate's.
const char* kCrate = R"({
  "name": "Crate", "id": 1, "layer": 9,
  "transform": {"position": [0, 3, 0]},
  "components": [
    {"type": "Rigidbody", "id": 2, "fields": {"mass": 4, "drag": 0.5, "constraints": "FreezePositionX, FreezeRotation"}},
    {"type": "BoxCollider", "id": 3, "fields": {"size": [1, 0.5, 1], "center": [0, 0.25, 0], "friction": 0.2}}
  ],
  "children": [
    {"name": "Sensor", "id": 4, "components": [{"type": "SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]}
  ]
})";

// Adds a Resources system that reads from a test asset directory. The directory is declared before
// the reference because the initializer needs its root.
struct Content : PhysicsFixture {
  testing_support::AssetDir assets;
  Resources& resources;
  Content() : resources(scene.AddSystem<Resources>(assets.root())) {
    // Types are registered before any prefab is loaded, so the component names in the JSON can be
    // resolved.
    RegisterPhysicsTypes();
    assets.Write("Props/Crate.prefab", kCrate);
  }
};

TEST_F(Content, APrefabLoadedBodyWorks) {
  engine::testing::LogRecorder logs;
  Floor();
  GameObject* crate = resources.InstantiatePrefab("Props/Crate", scene);
  // On failure the first log entry is shown as the reason; the empty check keeps the index valid.
  ASSERT_NE(crate, nullptr) << (logs.entries().empty() ? "" : logs.entries()[0].message);
  EXPECT_EQ(logs.problems(), 0);
  Rigidbody& rb = *crate->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb.mass(), 4);
  EXPECT_FLOAT_EQ(rb.drag(), 0.5f);
  EXPECT_EQ(rb.constraints(), RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
  auto& box = *crate->GetComponent<BoxCollider>();
  EXPECT_EQ(box.size(), Vector3(1, 0.5f, 1));
  EXPECT_FLOAT_EQ(box.friction(), 0.2f);
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  Collider* sensor = crate->transform().Find("Sensor")->gameObject().GetComponent<Collider>();
  EXPECT_TRUE(sensor->isTrigger());
  EXPECT_EQ(sensor->attachedRigidbody(), &rb);
  EXPECT_EQ(world.bodyCount(), 1u);
  // Floor, crate box and sensor make three.
  EXPECT_EQ(world.colliderCount(), 3u) << "the template's colliders stay out of the world";
  // The 3 m fall takes about 0.8 s, and the rest of the 2 s lets the crate settle.
  Step(100);
  EXPECT_NEAR(crate->transform().position().y, 0, 0.02f) << "it fell and rests on the box's bottom face";
  EXPECT_FALSE(Quat::Angle(crate->transform().rotation(), kQuaternionIdentity) > 0.01f);
}

TEST_F(Content, ConstraintFlagsRoundTripAsText) {
  const TypeInfo* info = TypeRegistry::Global().Find<Rigidbody>();
  ASSERT_NE(info, nullptr);
  Rigidbody probe;
  probe.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationZ);
  WriteContext wctx;
  // The flags refer to no object, so an empty value is enough for the reference callback.
  wctx.refOf = [](const Object*) { return Json(); };
  for (const FieldInfo& f : info->fields) {
    if (f.name == "constraints") {
      // Flags are written as names joined by a comma, the same form the prefab above uses.
      EXPECT_EQ(f.write(&probe, wctx), Json("FreezePositionY, FreezeRotationZ"));
    }
  }
}

}  // namespace
}  // namespace physics_test
