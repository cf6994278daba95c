/*
 * Turns resource paths into cached assets and prefab templates, going through a path check, a
 * cache lookup, a file read and then a loader or the prefab builder. Loaders sit in one
 * process-wide list, while caches, recorded failures and pending requests belong to each Resources
 * object. Assets or prefabs needed in mid-load come back in through LoadAsset and LoadPrefab, so
 * loading is recursive and nested results land in the same caches. Asynchronous requests only
 * queue up until OnFrameBegin loads them, and ValidateAll runs the same file-level loading over
 * the whole root, collecting problems instead of logging them.
 */
#include "engine/core/resources.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/field_check.h"
#include "engine/core/file_io.h"
#include "engine/core/json_asset.h"
#include "engine/core/json_read.h"
#include "engine/core/prefab.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPrefabExtension = ".prefab";

// Built-in kinds: text and JSON data.
void RegisterBuiltInLoaders() {
  // Runs once per process. A second Resources object would otherwise put the built-in loaders back
  // over any later registered for the same type and extension list.
  static bool done = false;
  if (done) return;
  done = true;
  Resources::RegisterLoader<TextAsset>({".txt", ".json", ".csv"}, [](const LoadInput& in, ReadContext&) {
    auto a = std::make_shared<TextAsset>();
    // Editors that save with a byte-order mark must not change the first line (a level path).
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    a->text = in.bytes.starts_with(kBom) ? in.bytes.substr(kBom.size()) : in.bytes;
    return std::shared_ptr<Asset>(a);
  });
  // Shares ".json" with the text loader; the requested type decides which one runs. LoadFile
  // passes a null result on without a message, so the reason has to go through ctx.Error first.
  Resources::RegisterLoader<JsonAsset>({".json"}, [](const LoadInput& in, ReadContext& ctx) -> std::shared_ptr<Asset> {
    std::string error;
    std::optional<Json> parsed = ReadJson<Json>(in.bytes, &error);
    if (!parsed) {
      ctx.Error(error);
      return nullptr;
    }
    auto a = std::make_shared<JsonAsset>();
    a->json = std::move(*parsed);
    return a;
  });
}

// A name that starts with its only dot, such as ".notes", has no extension by the filesystem rules
// and gives "".
std::string Extension(const fs::path& p) {
  // ".prefab", ".json"; the last dot only.
  return p.extension().string();
}
}  // namespace

Resources::Resources(fs::path root) : root_(std::move(root)) {
  templates_.setTemplateStore(true);
  RegisterBuiltInLoaders();
}

Resources::~Resources() = default;

std::vector<Resources::LoaderEntry>& Resources::Loaders() {
  // Built on first use, so registration may run before any Resources object exists. Loads hold
  // references into this vector, so a loader must not register another while it runs: push_back
  // can move the entries.
  static std::vector<LoaderEntry> loaders;
  return loaders;
}

// Replaces only on the same type and an identical list, order included; {".txt", ".csv"} and
// {".csv", ".txt"} make two entries. A replaced loader keeps its position, which matters because
// LoadAsset tries entries in order.
void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, AssetLoader loader) {
  auto& loaders = Loaders();
  for (auto& l : loaders)
    if (l.type == type && l.extensions == extensions) {
      l.load = std::move(loader);
      return;
    }
  loaders.push_back({type, std::move(extensions), std::move(loader)});
}

std::string Resources::CheckPath(std::string_view path) {
  if (path.empty()) return "empty resource path";
  // The loop below splits at '/' only, so a backslash has to be refused here or "..\x" would pass
  // as one ordinary folder name. The colon rules out drive prefixes such as "C:".
  if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
    return "resource paths are relative to the asset root, with '/' between folders";
  // A NUL would cut the name the system opens short of the extension that picks the loader.
  if (std::any_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return "a control character in the path";
  std::size_t start = 0;
  // The comparison includes the end so that a trailing slash is caught: for "a/" start becomes 2,
  // equal to the size, and the last part is empty. "a//b" fails the same way at its second part.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return "the path leaves the asset root";
    if (part.empty() || part == ".") return "empty or '.' folder in the path";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return "";
}

std::shared_ptr<Asset> Resources::LoadFile(const LoaderEntry& loader, const std::string& path, const fs::path& file,
                                           std::vector<std::string>& errors) {
  ReadContext ctx;
  ctx.file = path + Extension(file);
  ctx.errors = &errors;
  ctx.errorCountAtStart = errors.size();
  // Nested loads use the public entry points, so they are checked and cached like others. Their
  // problems are logged there and do not join this file's errors.
  ctx.loadAsset = [this](std::type_index t, const std::string& p) { return LoadAsset(t, p); };
  ctx.loadPrefab = [this](const std::string& p) { return LoadPrefab(p); };
  std::string readError;
  auto bytes = ReadFile(file, &readError);
  if (!bytes) {
    ctx.Error(readError);
    return nullptr;
  }
  std::shared_ptr<Asset> asset;
  // A standard exception from a loader becomes a problem of this one file, so ValidateAll can
  // carry on with the rest.
  try {
    asset = loader.load(LoadInput{path, file, std::move(*bytes)}, ctx);
  } catch (const std::exception& e) {
    ctx.Error(std::string("loader failed: ") + e.what());
    return nullptr;
  }
  // A loader may report an error and still return an asset; that asset is dropped here, before it
  // can reach the cache.
  if (!ctx.ok()) return nullptr;
  if (asset) asset->setResourcePath(path);
  return asset;
}

std::shared_ptr<Asset> Resources::LoadAsset(std::type_index type, std::string_view pathView) {
  const std::string path(pathView);
  if (std::string why = CheckPath(path); !why.empty()) {
    Debug::LogError("Resources: refused '" + path + "': " + why);
    return nullptr;
  }
  // The type is part of the key because one path can be loaded as several kinds: a .json file read
  // as TextAsset and as JsonAsset takes two entries.
  const auto key = std::make_pair(type, path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  for (const LoaderEntry& loader : Loaders()) {
    if (loader.type != type) continue;
    for (const std::string& ext : loader.extensions) {
      // The extension is appended, not substituted, so "level.v2" looks for "level.v2.txt". The
      // first file that exists decides the result: if it fails to load, later extensions and
      // loaders are not tried.
      const fs::path file = root_ / (path + ext);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      std::vector<std::string> errors;
      auto asset = LoadFile(loader, path, file, errors);
      for (const std::string& e : errors) Debug::LogError(e);
      if (asset) cache_[key] = asset;
      return asset;
    }
  }
  return nullptr;
}

GameObject* Resources::LoadPrefab(std::string_view pathView) {
  const std::string path(pathView);
  if (std::string why = CheckPath(path); !why.empty()) {
    Debug::LogError("Resources: refused '" + path + "': " + why);
    return nullptr;
  }
  if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second.get();
  // The problems were logged when the load failed. ReloadPrefab clears this record, so a corrected
  // file gets another chance through it.
  if (broken_.count(path)) return nullptr;
  std::vector<std::string> errors;
  GameObject* root = LoadPrefabFile(path, &errors);
  for (const std::string& e : errors) Debug::LogError(e);
  return root;
}

GameObject* Resources::ReloadPrefab(std::string_view pathView, std::vector<std::string>* problems) {
  const std::string path(pathView);
  std::vector<std::string> errors;
  if (std::string why = CheckPath(path); !why.empty()) {
    errors.push_back(path + ": " + why);
  } else {
    Ref<GameObject> old;
    if (auto it = prefabs_.find(path); it != prefabs_.end()) {
      old = it->second;
      // The old template must leave the cache before loading. Otherwise a file that now nests
      // itself would be handed the old template instead of reaching the loadingStack_ check.
      prefabs_.erase(it);
    }
    broken_.erase(path);
    if (GameObject* root = LoadPrefabFile(path, &errors)) return root;
    // LoadPrefabFile returns null without a message for a missing file, which is the case left
    // when no error was added.
    if (errors.empty()) errors.push_back(path + kPrefabExtension + ": the file is missing");
    if (old) {
      // The failed attempt has just been recorded as broken. That record goes, since the restored
      // template stays usable.
      broken_.erase(path);
      prefabs_[path] = old;
    }
  }
  if (problems) *problems = std::move(errors);
  return nullptr;
}

GameObject* Resources::LoadPrefabFile(const std::string& path, std::vector<std::string>* errorsOut) {
  const fs::path file = root_ / (path + kPrefabExtension);
  std::error_code ec;
  // A missing file is not recorded in broken_, so a prefab added later is found by the next
  // LoadPrefab.
  if (!fs::is_regular_file(file, ec)) return nullptr;
  const std::string fileName = path + kPrefabExtension;
  std::vector<std::string>& errors = *errorsOut;
  // A prefab enters prefabs_ only once built, so a cycle comes back here. If A nests B and B nests
  // A, the stack is [A, B] and the second request for A reports "through B".
  if (std::find(loadingStack_.begin(), loadingStack_.end(), path) != loadingStack_.end()) {
    errors.push_back(fileName + ": prefab includes itself (through " + loadingStack_.back() + ")");
    return nullptr;
  }
  // ValidateAll passes a list that already holds other files' problems. Counting from here keeps
  // those from blocking this build or being stored in broken_ under this path.
  const std::size_t before = errors.size();
  std::string readError;
  auto bytes = ReadFile(file, &readError);
  Json json;
  if (!bytes) {
    errors.push_back(fileName + ": " + readError);
  } else if (std::optional<Json> parsed = ReadJson<Json>(*bytes, &readError)) {
    json = std::move(*parsed);
  } else {
    errors.push_back(fileName + ": " + readError);
  }
  GameObject* root = nullptr;
  if (errors.size() == before) {
    loadingStack_.push_back(path);
    ReadContext ctx;
    ctx.file = fileName;
    ctx.errors = &errors;
    ctx.loadAsset = [this](std::type_index t, const std::string& p) { return LoadAsset(t, p); };
    ctx.loadPrefab = [this](const std::string& p) { return LoadPrefab(p); };
    root = BuildPrefab(templates_, json, ctx);
    loadingStack_.pop_back();
  }
  if (!root) {
    broken_[path] = std::vector<std::string>(errors.begin() + before, errors.end());
    return nullptr;
  }
  prefabs_[path] = Ref<GameObject>(root);
  return root;
}

GameObject* Resources::InstantiatePrefab(std::string_view path, Scene& scene, Transform* parent,
                                         bool worldPositionStays) {
  GameObject* templ = LoadPrefab(path);
  return templ ? &scene.Instantiate(*templ, parent, worldPositionStays) : nullptr;
}

// Searches the cached templates by address. A template that ReloadPrefab has replaced is no longer
// among them and gives "".
std::string Resources::PrefabPathOf(const GameObject& templateRoot) const {
  for (auto& [path, ref] : prefabs_)
    if (ref.get() == &templateRoot) return path;
  return "";
}

std::vector<std::string> Resources::List(std::string_view folderView, std::type_index type) const {
  std::vector<std::string> out;
  const std::string folder(folderView);
  // An empty folder means the root itself; CheckPath would refuse it, so it is not asked.
  if (!folder.empty()) {
    if (std::string why = CheckPath(folder); !why.empty()) {
      Debug::LogError("Resources: refused '" + folder + "': " + why);
      return out;
    }
  }
  std::vector<std::string> extensions;
  // Prefabs have no entry in Loaders(), so their extension is supplied here.
  if (type == typeid(GameObject)) {
    extensions.push_back(kPrefabExtension);
  } else {
    for (const LoaderEntry& l : Loaders())
      if (l.type == type) extensions.insert(extensions.end(), l.extensions.begin(), l.extensions.end());
  }
  std::error_code ec;
  const fs::path dir = folder.empty() ? root_ : root_ / folder;
  // With the error code, a folder that is missing or cannot be opened yields an empty list instead
  // of an exception.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = Extension(entry.path());
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    const std::string stem = entry.path().filename().string();
    const std::string name = stem.substr(0, stem.size() - ext.size());
    out.push_back(folder.empty() ? name : folder + "/" + name);
  }
  std::sort(out.begin(), out.end());
  // "a.txt" and "a.csv" both give the path "a", which LoadAll would otherwise load twice. unique
  // removes only neighbours, so the sort has to come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<GameObject*> Resources::LoadAllPrefabs(std::string_view folder) {
  std::vector<GameObject*> out;
  for (const std::string& p : List(folder, typeid(GameObject)))
    if (GameObject* g = LoadPrefab(p)) out.push_back(g);
  return out;
}

ResourceRequest Resources::LoadAsync(std::type_index type, std::string_view path) {
  ResourceRequest r;
  r.state_ = std::make_shared<ResourceRequest::State>();
  r.state_->type = type;
  r.state_->path = std::string(path);
  r.state_->frameRequested = frame_;
  requests_.push_back(r.state_);
  return r;
}

void Resources::OnFrameBegin() {
  ++frame_;
  std::vector<std::shared_ptr<ResourceRequest::State>> pending;
  // Loading may call LoadAsync again. Swapping the queue out keeps the loop valid, and such new
  // requests wait for the next frame.
  pending.swap(requests_);
  for (auto& s : pending) {
    // A request made in frame 3 is loaded when the counter reaches 4; one carrying the current
    // number goes back in the queue.
    if (s->frameRequested >= frame_) {
      requests_.push_back(s);
      continue;
    }
    s->asset = LoadAsset(s->type, s->path);
    // Set even when the load failed, so a caller that polls isDone stops waiting and finds a null
    // asset.
    s->done = true;
  }
}

void Resources::UnloadUnusedAssets() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A count of 1 is the cache's own reference. An asset held only by another cached one goes in
    // the same pass only if its holder was erased before it; otherwise it takes another call.
    if (it->second.use_count() == 1)
      it = cache_.erase(it);
    else
      ++it;
  }
}

std::vector<std::string> Resources::ValidateAll() {
  std::vector<std::string> problems;
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // A failed walk ends the loop early; the files gathered up to then are still checked.
  if (ec) problems.push_back(root_.string() + ": cannot read the asset folder: " + ec.message());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The generic form uses '/' on all platforms, as CheckPath requires.
    const std::string rel = fs::relative(file, root_).generic_string();
    const std::string ext = Extension(file);
    if (ext == ".md") continue;  // notes for designers
    const std::string path = rel.substr(0, rel.size() - ext.size());
    if (std::string why = CheckPath(path); !why.empty()) {
      problems.push_back(rel + ": " + why);
      continue;
    }
    if (ext == kPrefabExtension) {
      if (prefabs_.count(path)) continue;
      // This prefab may have failed while nested in one checked earlier, when its problems went to
      // the log. The recorded copy brings them into this list.
      if (auto it = broken_.find(path); it != broken_.end()) {
        problems.insert(problems.end(), it->second.begin(), it->second.end());
        continue;
      }
      // Settings that load but leave a component idle (field_check.h) are problems too.
      if (GameObject* root = LoadPrefabFile(path, &problems)) CheckTree(*root, path + kPrefabExtension, problems);
      continue;
    }
    bool known = false;
    // Unlike LoadAsset, this does not stop at the first match: a .json file is tried both as text
    // and as JSON. The loaded assets are discarded, not cached.
    for (const LoaderEntry& loader : Loaders()) {
      if (std::find(loader.extensions.begin(), loader.extensions.end(), ext) == loader.extensions.end()) continue;
      known = true;
      std::vector<std::string> errors;
      LoadFile(loader, path, file, errors);
      problems.insert(problems.end(), errors.begin(), errors.end());
    }
    if (!known) problems.push_back(rel + ": unknown kind of asset (no loader for '" + ext + "')");
  }
  return problems;
}

}  // namespace engine
