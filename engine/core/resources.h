// Resources: loading of content by resource path.
//
// A resource path names a file under the asset root without its extension ("Levels/level_012",
// "Hands/HandCat"). Paths that are absolute or would leave the root are refused with a logged error.
// A missing resource returns empty; the caller decides what to log. A broken one logs every
// problem (file, place, what is wrong) once and returns empty too: nothing half-built is handed out.
//
// Kinds, by extension:
//   .prefab   object templates (JSON, see docs/content.md), loaded into an inactive template store
//   .json     data assets (JsonAsset in json_asset.h; also readable as text)
//   .txt      text assets (TextAsset)
//   others    whatever an engine module registered with RegisterLoader (materials, clips, ...)
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"

namespace engine {

struct ReadContext;

class TextAsset : public Asset {
 public:
  std::string text;
};

// What a loader gets: the file's bytes and where they came from.
struct LoadInput {
  std::string resourcePath;         // "Materials/Red"
  std::filesystem::path file;       // the file on disk
  std::string bytes;
};
using AssetLoader = std::function<std::shared_ptr<Asset>(const LoadInput& input, ReadContext& ctx)>;

// A load that completes in a later frame; poll isDone.
class ResourceRequest {
 public:
  bool isDone() const { return state_ && state_->done; }
  std::shared_ptr<Asset> asset() const { return state_ ? state_->asset : nullptr; }
  template <class T>
  std::shared_ptr<T> Get() const {
    return std::dynamic_pointer_cast<T>(asset());
  }
  explicit operator bool() const { return static_cast<bool>(state_); }

 private:
  friend class Resources;
  struct State {
    std::type_index type{typeid(void)};
    std::string path;
    int frameRequested = 0;
    bool done = false;
    std::shared_ptr<Asset> asset;
  };
  std::shared_ptr<State> state_;
};

class Resources : public SceneSystem {
 public:
  explicit Resources(std::filesystem::path root);
  ~Resources() override;

  const std::filesystem::path& root() const { return root_; }

  // "" when the path is acceptable, else why not.
  static std::string CheckPath(std::string_view path);

  // Registers how to load assets of type T from files with these extensions (".mat").
  template <class T>
  static void RegisterLoader(std::vector<std::string> extensions, AssetLoader loader) {
    RegisterLoader(typeid(T), std::move(extensions), std::move(loader));
  }
  static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, AssetLoader loader);

  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadAsset(typeid(T), path));
  }
  std::shared_ptr<Asset> LoadAsset(std::type_index type, std::string_view path);

  // The template root of a prefab (in the template store, never active); null when missing or broken.
  GameObject* LoadPrefab(std::string_view path);
  // Instantiates a prefab into `scene`; null when missing or broken.
  GameObject* InstantiatePrefab(std::string_view path, Scene& scene, Transform* parent = nullptr,
                                bool worldPositionStays = false);
  // Reads a prefab's file again (a designer saved it). On success the new template replaces the
  // cached one and is returned; objects made from the old one are copies and stay as they are, and
  // the old template stays in the store for whatever still refers to it. On failure the cached
  // template, if any, stays, null is returned and `problems` ("path: place: problem") says why.
  // Prefabs it nests come from the cache: reload those first.
  GameObject* ReloadPrefab(std::string_view path, std::vector<std::string>* problems);
  // Resource path of a template root, "" for anything else.
  std::string PrefabPathOf(const GameObject& templateRoot) const;

  // Every resource of the kind directly in the folder (not below), sorted by path.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (const std::string& p : List(folder, typeid(T)))
      if (auto a = Load<T>(p)) out.push_back(std::move(a));
    return out;
  }
  std::vector<GameObject*> LoadAllPrefabs(std::string_view folder);
  // Resource paths in the folder whose extension a loader of `type` takes (prefabs: GameObject).
  std::vector<std::string> List(std::string_view folder, std::type_index type) const;

  template <class T>
  ResourceRequest LoadAsync(std::string_view path) {
    return LoadAsync(typeid(T), path);
  }
  ResourceRequest LoadAsync(std::type_index type, std::string_view path);

  // Drops cached assets that nothing outside the cache holds. Prefabs stay.
  void UnloadUnusedAssets();
  std::size_t cachedAssetCount() const { return cache_.size(); }

  // Loads every file under the root; one line per problem, "path: place: problem".
  std::vector<std::string> ValidateAll();

  Scene& templates() { return templates_; }

  // Completes asynchronous loads requested in earlier frames.
  void OnFrameBegin() override;

 private:
  struct LoaderEntry {
    std::type_index type;
    std::vector<std::string> extensions;
    AssetLoader load;
  };
  static std::vector<LoaderEntry>& Loaders();
  std::shared_ptr<Asset> LoadFile(const LoaderEntry& loader, const std::string& path,
                                  const std::filesystem::path& file, std::vector<std::string>& errors);
  GameObject* LoadPrefabFile(const std::string& path, std::vector<std::string>* errorsOut);

  std::filesystem::path root_;
  Scene templates_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
  std::map<std::string, Ref<GameObject>> prefabs_;
  std::map<std::string, std::vector<std::string>> broken_;
  std::vector<std::string> loadingStack_;
  std::vector<std::shared_ptr<ResourceRequest::State>> requests_;
  int frame_ = 0;
};

}  // namespace engine
