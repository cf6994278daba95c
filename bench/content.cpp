// Instantiating a cached 500-object prefab (a tree of objects with a referencing component each).
#include <benchmark/benchmark.h>

#include "engine/core/type_builder.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tools/testing/asset_dir.h"

namespace {

using namespace engine;

// Mixes plain values with references to an object and to a component, so a copy has both kinds to
// deal with.
class Link : public Component {
 public:
  float weight = 1;
  Vector3 offset{0, 0, 0};
  Ref<GameObject> next;
  Ref<Transform> anchor;
  static void Reflect(TypeBuilder<Link>& t) {
    // These names must match the keys MakePrefab writes; it leaves out "offset", which keeps its
    // default.
    t.Field("weight", &Link::weight).Field("offset", &Link::offset).Field("next", &Link::next).Field("anchor", &Link::anchor);
  }
};

// `objects` objects: a root, 20 branches and the rest as leaves spread over the branches; each
// leaf has a component that refers to its neighbour and to the root.
std::string MakePrefab(int objects) {
  Json root = {{"name", "Root"}, {"id", 1}, {"children", Json::array()}};
  int id = 2;
  const int branches = 20;
  const int leaves = objects - 1 - branches;
  for (int b = 0; b < branches; ++b) {
    Json branch = {{"name", "Branch" + std::to_string(b)}, {"id", id++}, {"children", Json::array()}};
    // The first branches take one leaf more until the remainder is used up: 500 objects leave 479
    // leaves, so 19 branches get 24 and the last gets 23.
    const int perBranch = leaves / branches + (b < leaves % branches ? 1 : 0);
    for (int l = 0; l < perBranch; ++l) {
      const int self = id++;
      // "next" is the id just before the leaf's own: the previous leaf, or for a branch's first
      // leaf the branch itself (leaf 3 points to Branch0, id 2).
      branch["children"].push_back({{"name", "Leaf" + std::to_string(l)},
                                    {"id", self},
                                    {"transform", {{"position", {l, b, 0}}}},
                                    {"components", Json::array({{{"type", "Link"},
                                                                 {"fields", {{"weight", 0.5}, {"next", {{"id", self == 2 ? 1 : self - 1}}}, {"anchor", {{"id", 1}}}}}}})}});
    }
    // Stores a copy of the branch, so its leaves have to be in place first.
    root["children"].push_back(branch);
  }
  return root.dump();
}

void BM_InstantiateCachedPrefab(benchmark::State& state) {
  // The prefab names its components "Link", so the type is registered before the load.
  TypeRegistry::Global().RegisterComponent<Link>("Link");
  testing_support::AssetDir assets;
  assets.Write("Bench/Tree.prefab", MakePrefab(500));
  Scene scene;
  Resources& resources = scene.AddSystem<Resources>(assets.root());
  GameObject* templ = resources.LoadPrefab("Bench/Tree");
  if (!templ) {
    state.SkipWithError("prefab did not load");
    return;
  }
  std::size_t objects = 0;
  for (auto _ : state) {
    GameObject& copy = scene.Instantiate(*templ);
    // Only Instantiate is timed. The count is read while the copy is alive, and destroying the
    // copy each round keeps the scene from growing between iterations.
    state.PauseTiming();
    objects = scene.objectCount();
    scene.DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_InstantiateCachedPrefab)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
