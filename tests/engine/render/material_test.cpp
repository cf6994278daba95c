/*
 * Checks how materials store properties, how shaders are looked up, and which material a renderer
 * draws with. The plain tests work on a Material alone; the scene tests write to a renderer's own
 * copy, run a frame and then look at the draw items it left, so the frame has to come between the
 * writes and the lookup. Global shader properties are held outside materials and scene, and the
 * last test clears them.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "render_test_support.h"

namespace engine {
namespace {

using test::NullRenderScene;

TEST(Material, KeepsEveryKindOfProperty) {
  Material m(Shader::Find("Stretchy/Lit"));
  auto tex = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
  m.SetColor("_ScreenColor", {0.1f, 0.2f, 0.3f, 0.4f});
  m.SetFloat("_Ratio", 0.25f);
  m.SetInt("_Mode", 3);
  m.SetVector("_Offset", {1, 2, 3, 4});
  m.SetTexture("_SceneTexture", tex);
  m.SetFloatArray("_SpotLightConeCoses", {0.9f, 0.8f});
  m.SetVectorArray("_SpotLightPositions", {{1, 2, 3, 0}, {4, 5, 6, 0}});
  m.SetColorArray("_SpotLightColors", {Color::red(), Color::green()});

  EXPECT_EQ(m.GetColor("_ScreenColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(m.GetFloat("_Ratio"), 0.25f);
  EXPECT_EQ(m.GetInt("_Mode"), 3);
  EXPECT_EQ(m.GetVector("_Offset"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetTexture("_SceneTexture"), tex);
  EXPECT_EQ(m.GetFloatArray("_SpotLightConeCoses"), (std::vector<float>{0.9f, 0.8f}));
  // Reading the second element shows that the array was kept past its first entry.
  EXPECT_EQ(m.GetVectorArray("_SpotLightPositions")[1], Vector4(4, 5, 6, 0));
  EXPECT_EQ(m.GetColorArray("_SpotLightColors")[1], Color::green());
  // Missing names read as zero; HasProperty tells them apart.
  EXPECT_FALSE(m.HasProperty("_Missing"));
  EXPECT_EQ(m.GetColor("_Missing"), Color::clear());
  EXPECT_TRUE(m.GetFloatArray("_Missing").empty());

  // The copy is taken before the write below: it must keep 0.25 while the original moves on to 1,
  // though both still point to the same shader.
  const Material copy(m);
  m.SetFloat("_Ratio", 1);
  EXPECT_FLOAT_EQ(copy.GetFloat("_Ratio"), 0.25f);
  EXPECT_EQ(copy.shader(), m.shader());
}

TEST(Material, ShadersAreFoundByName) {
  for (const char* name : {"Stretchy/Lit", "Stretchy/Unlit", "Stretchy/ScreenTexture", "Stretchy/Dissolve",
                           "Stretchy/Skybox", "Stretchy/Particle"}) {
    SCOPED_TRACE(name);
    auto s = Shader::Find(name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name(), name);
  }
  EXPECT_EQ(Shader::Find("Nope/Nothing"), nullptr);
  // No property or render queue is set on either material here, so the answer comes from the
  // shader it was made with.
  EXPECT_TRUE(Material(Shader::Find("Stretchy/Particle")).isTransparent());
  EXPECT_FALSE(Material(Shader::Find("Stretchy/Lit")).isTransparent());
}

TEST_F(NullRenderScene, InstanceWritesReachOnlyTheirRendererAndLeaveTheSharedMaterial) {
  auto shared = CreateLitMaterial(Color::white());
  GameObject& a = CreatePrimitive(scene, PrimitiveType::Box, shared);
  GameObject& b = CreatePrimitive(scene, PrimitiveType::Box, shared);
  auto& ra = *a.GetComponent<MeshRenderer>();
  auto& rb = *b.GetComponent<MeshRenderer>();

  // The first call to material() makes the renderer's own copy and later calls return that same
  // one, so a pointer kept from here stays the one being drawn.
  auto instance = ra.material();
  EXPECT_NE(instance, shared);
  EXPECT_EQ(ra.material(), instance) << "the own copy is made once";
  instance->SetColor("_ScreenColor", Color::green());
  instance->SetVectorArray("_SpotLightPositions", {{1, 2, 3, 0}});
  scene.Frame();

  const DrawItem* da = DrawnFor(ra);
  const DrawItem* db = DrawnFor(rb);
  ASSERT_TRUE(da && db);
  EXPECT_EQ(da->material, instance);
  EXPECT_EQ(da->material->GetColor("_ScreenColor"), Color::green());
  EXPECT_EQ(da->material->GetVectorArray("_SpotLightPositions").size(), 1u);
  EXPECT_EQ(db->material, shared);
  // A shared material that had received the write would pass the colour on to the other box as
  // well.
  EXPECT_FALSE(shared->HasProperty("_ScreenColor"));

  // Assigning a shared material again drops the own copy.
  ra.setSharedMaterial(shared);
  // Read before material() is called again, since that call makes a new copy.
  EXPECT_EQ(ra.sharedMaterial(), shared);
  EXPECT_NE(ra.material(), shared);
}

TEST_F(NullRenderScene, MaterialsGivesEverySlotItsOwnCopy) {
  GameObject& a = CreatePrimitive(scene, PrimitiveType::Sphere);
  auto& r = *a.GetComponent<MeshRenderer>();
  auto m0 = CreateLitMaterial(Color::red()), m1 = CreateLitMaterial(Color::blue());
  r.setSharedMaterials({m0, m1});
  auto own = r.materials();
  ASSERT_EQ(own.size(), 2u);
  for (auto& m : own) m->SetColor("_ScreenColor", Color::black());
  EXPECT_NE(own[0], m0);
  EXPECT_NE(own[1], m1);
  EXPECT_EQ(own[1]->color(), Color::blue());
  // Compares pointers, not contents: a second call has to hand back the same copies, or the
  // colours set above would be lost.
  EXPECT_EQ(r.materials(), own);
  scene.Frame();
  EXPECT_EQ(Drawn().size(), 2u) << "one draw per material slot";
}

TEST_F(NullRenderScene, GlobalPropertiesAreReadWhereMaterialsDoNotSetThem) {
  Shader::SetGlobalColor("_ScreenColor", Color::red());
  Shader::SetGlobalFloatArray("_SpotLightIntensities", {2, 3});
  EXPECT_EQ(Shader::GetGlobalColor("_ScreenColor"), Color::red());
  EXPECT_EQ(Shader::globals().GetFloatArray("_SpotLightIntensities").size(), 2u);
  // The globals are set through static calls and do not go away with the scene, so they are
  // cleared before the test ends.
  Shader::ClearGlobals();
  EXPECT_FALSE(Shader::globals().Has("_ScreenColor"));
}

}  // namespace
}  // namespace engine
