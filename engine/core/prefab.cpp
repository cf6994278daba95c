/*
 * Turns prefab JSON into a tree of game objects in a scene and writes such a tree back out.
 * Reading takes two passes in one Builder: the first creates objects and components, records their
 * ids and queues field values and overrides; the second sets the fields and then the overrides,
 * once the id table is complete. Problems go to the shared ReadContext and mostly don't stop the
 * walk, so one run can report many, after which BuildPrefab() discards the whole tree. Writing
 * numbers the objects and components before it emits anything, so references may point forward.
 */
#include "engine/core/prefab.h"

#include <set>
#include <unordered_map>

#include "engine/core/layers.h"
#include "engine/core/type_builder.h"

namespace engine {

namespace {

// A component whose "fields" wait for the second pass. `fields` points into the JSON given to
// Build(), so that document must stay alive and unchanged until Build() returns. `where` is stored
// because the walk that knew the path is over by then.
struct PendingFields {
  Component* component;
  const TypeInfo* type;
  const Json* fields;
  std::string where;
};

// An instance whose "overrides" wait for the second pass, under the same lifetime rule. The value
// may still be of the wrong kind here; ApplyOverrides() checks that it is an array.
struct PendingOverrides {
  GameObject* instance;
  const Json* overrides;
  std::string where;
};

// Holds the state of one Build() call. The id table and both queues are not cleared afterwards, so
// each document needs its own Builder.
class Builder {
 public:
  Builder(Scene& scene, ReadContext& ctx) : scene_(scene), ctx_(ctx) {}

  // Creates the tree first and fills it second, because a field may refer to an object further
  // down the file. If the first child's field holds {"id": 7} and the second child claims 7,
  // reading fields during the walk would find nothing. A non-null result does not mean success:
  // errors are only in the context.
  GameObject* Build(const Json& json) {
    GameObject* root = Node(json, nullptr, "");
    // Installed after the walk, when the table is complete. ResolveRef() uses it for fields and
    // overrides alike, so an id in either means an id of this document.
    ctx_.resolveId = [this](long long id) -> Object* {
      auto it = ids_.find(id);
      return it == ids_.end() ? nullptr : it->second.get();
    };
    for (PendingFields& p : fields_) ReadFields(p);
    // Overrides come after the plain fields, so where both set the same field of a component, the
    // override's value stays.
    for (PendingOverrides& p : overrides_) ApplyOverrides(p);
    // The lambda captures this Builder, which the context outlives, so it must not stay installed.
    ctx_.resolveId = nullptr;
    return root;
  }

 private:
  // Enters the object in the id table if the node has an "id". On a repeated id the first owner
  // keeps it and the second is reported.
  void Claim(const Json& node, Object& object, const std::string& where) {
    if (!node.contains("id")) return;
    ReadContext::Scope s(ctx_, where + ": id");
    const Json& id = node["id"];
    if (!id.is_number_integer()) {
      ctx_.Error("expected a whole number, got " + JsonKindName(id));
      return;
    }
    const long long value = id.get<long long>();
    if (ids_.count(value)) {
      ctx_.Error("id " + std::to_string(value) + " is used twice");
      return;
    }
    ids_[value] = Ref<Object>(&object);
  }

  // Changes only the keys that are present: an instance that gives just "position" keeps the
  // rotation and scale copied from its template. Each value is stored only if its read succeeds.
  void ReadTransform(const Json& j, Transform& t, const std::string& where) {
    ReadContext::Scope s(ctx_, where + ": transform");
    if (!j.is_object()) {
      ctx_.Error("expected {\"position\", \"rotation\", \"scale\"}, got " + JsonKindName(j));
      return;
    }
    WriteContext unused;
    for (auto it = j.begin(); it != j.end(); ++it) {
      ReadContext::Scope k(ctx_, "." + it.key());
      if (it.key() == "position") {
        Vector3 v = t.localPosition();
        if (Codec<Vector3>::Read(v, *it, ctx_)) t.setLocalPosition(v);
      } else if (it.key() == "rotation") {
        Quaternion q = t.localRotation();
        if (Codec<Quaternion>::Read(q, *it, ctx_)) t.setLocalRotation(q);
      } else if (it.key() == "scale") {
        Vector3 v = t.localScale();
        if (Codec<Vector3>::Read(v, *it, ctx_)) t.setLocalScale(v);
      } else {
        ctx_.Error("unknown key of a transform");
      }
    }
  }

  // Applies the settings that plain nodes and prefab instances share. An absent key leaves the
  // object as it is, which for an instance means the template's value.
  void ReadCommon(const Json& node, GameObject& go, const std::string& where) {
    if (node.contains("active")) {
      ReadContext::Scope s(ctx_, where + ": active");
      bool active = true;
      if (Codec<bool>::Read(active, node["active"], ctx_)) go.SetActive(active);
    }
    if (node.contains("layer")) {
      ReadContext::Scope s(ctx_, where + ": layer");
      const Json& l = node["layer"];
      // Stays -1 when the value is unusable, and then the object's layer is left alone. The
      // numeric range is tested as long long before narrowing, since 4294967297 cut down to an int
      // would become 1 and pass.
      int layer = -1;
      if (l.is_string()) {
        layer = LayerMask::NameToLayer(l.get<std::string>());
        if (layer < 0) ctx_.Error("unknown layer name " + l.dump());
      } else if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < kLayerCount) {
        layer = l.get<int>();
      } else {
        ctx_.Error("expected a layer number 0 to 31 or a layer name, got " + l.dump());
      }
      if (layer >= 0) go.setLayer(layer);
    }
    if (node.contains("tag")) {
      ReadContext::Scope s(ctx_, where + ": tag");
      std::string tag;
      if (Codec<std::string>::Read(tag, node["tag"], ctx_)) go.setTag(tag);
    }
    if (node.contains("transform")) ReadTransform(node["transform"], go.transform(), where);
  }

  // Builds one node and everything below it, handing nodes with a "prefab" key to Instance(). A
  // null result has already been reported, so callers need not report it again.
  GameObject* Node(const Json& node, Transform* parent, const std::string& parentWhere) {
    if (!node.is_object()) {
      ReadContext::Scope s(ctx_, parentWhere);
      ctx_.Error("expected an object node, got " + JsonKindName(node));
      return nullptr;
    }
    if (node.contains("prefab")) return Instance(node, parent, parentWhere);

    static const std::set<std::string> keys = {"name", "id", "active", "layer", "tag", "transform", "components", "children"};
    std::string name = "GameObject";
    // A name of the wrong type falls back to the default here, because the path in `where` is
    // needed before that error can be reported below.
    if (node.contains("name") && node["name"].is_string()) name = node["name"].get<std::string>();
    // Path used in messages: "Head" under "Body" under the root "Bat" gives "Bat/Body/Head".
    const std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!keys.count(it.key())) {
        ReadContext::Scope s(ctx_, where);
        ctx_.Error("unknown key '" + it.key() + "' of an object");
      }
    if (node.contains("name") && !node["name"].is_string()) {
      ReadContext::Scope s(ctx_, where + ": name");
      ctx_.Error("expected a string, got " + JsonKindName(node["name"]));
    }

    GameObject& go = scene_.CreateGameObject(name, parent);
    Claim(node, go, where);
    ReadCommon(node, go, where);

    AddComponentsAndChildren(node, go, where);
    return &go;
  }

  // Serves plain nodes, instances and overrides that add to a deeper object. The result of Node()
  // is ignored for children: a failed child is already reported, and its siblings are still built
  // so that their errors show up in the same run.
  void AddComponentsAndChildren(const Json& node, GameObject& go, const std::string& where) {
    if (node.contains("components")) {
      const Json& comps = node["components"];
      if (!comps.is_array()) {
        ReadContext::Scope s(ctx_, where + ": components");
        ctx_.Error("expected an array, got " + JsonKindName(comps));
      } else {
        for (std::size_t i = 0; i < comps.size(); ++i) AddComponent(go, comps[i], where, i);
      }
    }
    if (node.contains("children")) {
      const Json& children = node["children"];
      if (!children.is_array()) {
        ReadContext::Scope s(ctx_, where + ": children");
        ctx_.Error("expected an array, got " + JsonKindName(children));
      } else {
        for (const Json& child : children) Node(child, &go.transform(), where);
      }
    }
  }

  // Makes the component through its type's factory, attaches it and queues its fields. An unknown
  // key is reported without giving up on the component, while a missing type or factory ends the
  // work on it.
  void AddComponent(GameObject& go, const Json& c, const std::string& where, std::size_t index) {
    ReadContext::Scope s(ctx_, where + ": components[" + std::to_string(index) + "]");
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx_.Error("a component is {\"type\": name, \"fields\": {...}}");
      return;
    }
    const std::string typeName = c["type"].get<std::string>();
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type" && it.key() != "id" && it.key() != "enabled" && it.key() != "fields")
        ctx_.Error("unknown key '" + it.key() + "' of a component");
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    // The registry also holds GameObject, which is not a component, so finding the name is not
    // enough.
    if (!type || !type->isComponent) {
      ctx_.Error("unknown component type '" + typeName + "'");
      return;
    }
    if (!type->factory) {
      ctx_.Error("component type '" + typeName + "' cannot be made from content");
      return;
    }
    std::unique_ptr<Component> made = type->factory();
    // Applied before the component is attached, so it joins the object with its enabled state
    // already settled.
    if (c.contains("enabled")) {
      bool enabled = true;
      ReadContext::Scope e(ctx_, ".enabled");
      if (Codec<bool>::Read(enabled, c["enabled"], ctx_)) made->setEnabled(enabled);
    }
    Component& added = go.AddComponent(std::move(made));
    if (c.contains("id")) Claim(c, added, where + ": " + typeName);
    if (c.contains("fields")) {
      // The kind is checked before queueing because ReadFields() walks the keys without a check of
      // its own.
      if (!c["fields"].is_object()) {
        ctx_.Error("\"fields\" must be an object");
        return;
      }
      fields_.push_back({&added, type, &c["fields"], where + ": " + typeName});
    }
  }

  // Copies a template into the scene and then applies what the node itself says. The order
  // matters: the copy must exist before its settings, additions and override paths can be handled,
  // and override values wait for the second pass.
  GameObject* Instance(const Json& node, Transform* parent, const std::string& parentWhere) {
    static const std::set<std::string> keys = {"prefab",    "name",      "id",       "active", "layer",
                                               "tag",       "transform", "overrides", "components", "children"};
    const Json& pathJson = node["prefab"];
    const std::string path = pathJson.is_string() ? pathJson.get<std::string>() : "";
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    // Used in messages only. An unnamed instance of "Enemies/Bat" under "Level" is reported as
    // "Level/Enemies/Bat".
    const std::string label = name.empty() ? path : name;
    const std::string where = parentWhere.empty() ? label : parentWhere + "/" + label;
    ReadContext::Scope s(ctx_, "");
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!keys.count(it.key())) {
        ReadContext::Scope k(ctx_, where);
        ctx_.Error("unknown key '" + it.key() + "' of a prefab instance");
      }
    if (!pathJson.is_string()) {
      ReadContext::Scope k(ctx_, where + ": prefab");
      ctx_.Error("expected a resource path, got " + JsonKindName(pathJson));
      return nullptr;
    }
    // With no loader set, every instance is reported as not found. Nothing of this node is in the
    // scene yet, so the early returns leave nothing to undo.
    GameObject* templ = ctx_.loadPrefab ? ctx_.loadPrefab(path) : nullptr;
    if (!templ) {
      ReadContext::Scope k(ctx_, where + ": prefab");
      ctx_.Error("prefab '" + path + "' not found or broken");
      return nullptr;
    }
    GameObject& inst = scene_.Instantiate(*templ, parent, false);
    // A missing or empty name takes over the template's.
    inst.setName(name.empty() ? templ->name() : name);
    // Only the copy's root gets an id from this node. Objects deeper in the copy are reached with
    // that id plus a "path", which ResolveRef() follows.
    Claim(node, inst, where);
    ReadCommon(node, inst, where);
    // Queued before the node's own children are built, so an outer instance's overrides run before
    // those of an instance nested under it. Where both set the same field, the nested one's value
    // stays.
    if (node.contains("overrides")) overrides_.push_back({&inst, &node["overrides"], where});
    // Components and children of the level's own, added to the copy's root after the template's.
    AddComponentsAndChildren(node, inst, where);
    // Comes after the node's own children are in place, so an override path may also name one of
    // them.
    AddAtOverridePaths(node, inst, where);
    return &inst;
  }

  // Components and children an override adds to an object deeper in the copy (an effect on an
  // eye, a symbol on the head). A path that names nothing is reported with the override.
  void AddAtOverridePaths(const Json& node, GameObject& inst, const std::string& where) {
    // Malformed input is skipped silently here because ApplyOverrides() goes over the same array
    // later and reports it.
    if (!node.contains("overrides") || !node["overrides"].is_array()) return;
    for (const Json& o : node["overrides"]) {
      if (!o.is_object() || (!o.contains("components") && !o.contains("children"))) continue;
      // A path that is not a string counts as empty for now; ApplyOverrides() reports it, and the
      // tree is then discarded.
      const std::string path = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
      if (Transform* t = inst.transform().Find(path))
        AddComponentsAndChildren(o, t->gameObject(), path.empty() ? where : where + "/" + path);
    }
  }

  // Sets the given fields and leaves the others as the factory or the template made them. The
  // result of each read is not needed, since a failed read shows up as an error in the context.
  // Runs only in the second pass, while resolveId is set.
  void ReadFields(const PendingFields& p) {
    // The field readers take a pointer to the concrete object, not to its Component base, hence
    // the conversion.
    void* target = p.type->fromComponent(*p.component);
    for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
      ReadContext::Scope s(ctx_, p.where + "." + it.key());
      const FieldInfo* f = p.type->FindField(it.key());
      if (!f) {
        ctx_.Error("unknown field of " + p.type->name);
        continue;
      }
      f->read(target, it.value(), ctx_);
    }
  }

  // Handles the overrides in array order, so a later entry wins over an earlier one for the same
  // setting. A bad entry is reported and skipped, and the rest are still checked.
  void ApplyOverrides(const PendingOverrides& p) {
    ReadContext::Scope s(ctx_, p.where + ": overrides");
    if (!p.overrides->is_array()) {
      ctx_.Error("expected an array, got " + JsonKindName(*p.overrides));
      return;
    }
    for (std::size_t i = 0; i < p.overrides->size(); ++i) {
      const Json& o = (*p.overrides)[i];
      ReadContext::Scope si(ctx_, "[" + std::to_string(i) + "]");
      if (!o.is_object()) {
        ctx_.Error("an override is {\"path\": \"Child/Sub\", \"component\": type, \"fields\": {...}}");
        continue;
      }
      // "components" and "children" are accepted but not acted on, because AddAtOverridePaths()
      // has already added them during the walk.
      for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != "path" && it.key() != "component" && it.key() != "fields" && it.key() != "active" &&
            it.key() != "transform" && it.key() != "components" && it.key() != "children")
          ctx_.Error("unknown key '" + it.key() + "' of an override");
      std::string path;
      if (o.contains("path")) {
        if (!o["path"].is_string()) {
          ctx_.Error("\"path\" must be a string");
          continue;
        }
        path = o["path"].get<std::string>();
      }
      Transform* t = p.instance->transform().Find(path);
      if (!t) {
        ctx_.Error("no object at path '" + path + "' in the instance");
        continue;
      }
      GameObject& target = t->gameObject();
      const std::string targetWhere = path.empty() ? p.where : p.where + "/" + path;
      if (o.contains("active")) {
        bool active = true;
        if (Codec<bool>::Read(active, o["active"], ctx_)) target.SetActive(active);
      }
      if (o.contains("transform")) ReadTransform(o["transform"], target.transform(), targetWhere);
      if (o.contains("fields")) {
        if (!o.contains("component") || !o["component"].is_string()) {
          ctx_.Error("field overrides need the \"component\" they belong to");
          continue;
        }
        const std::string typeName = o["component"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Global().Find(typeName);
        Component* comp = nullptr;
        // Takes the first component that converts to the named type. If an object has two of them,
        // only the first can be overridden. An unknown type name ends in the same error as an
        // absent component.
        if (type && type->isComponent)
          for (auto& c : target.components())
            if (type->fromComponent(*c)) {
              comp = c.get();
              break;
            }
        if (!comp) {
          ctx_.Error("'" + target.name() + "' has no component '" + typeName + "' to override");
          continue;
        }
        if (!o["fields"].is_object()) {
          ctx_.Error("\"fields\" must be an object");
          continue;
        }
        // Read at once instead of queued: all ids are known by now.
        ReadFields({comp, type, &o["fields"], targetWhere + ": " + typeName});
      }
    }
  }

  Scene& scene_;
  ReadContext& ctx_;
  std::unordered_map<long long, Ref<Object>> ids_;
  std::vector<PendingFields> fields_;
  std::vector<PendingOverrides> overrides_;
};


}  // namespace

// All or nothing: a single error anywhere in the tree, even in a deep child, makes the result
// null. The caller must keep `json` alive only for the duration of the call.
GameObject* BuildPrefab(Scene& scene, const Json& json, ReadContext& ctx) {
  std::vector<std::string> local;
  if (!ctx.errors) ctx.errors = &local;
  // The list may already hold errors from earlier work. Noting its size lets this build be judged
  // by its own errors alone.
  ctx.errorCountAtStart = ctx.errors->size();
  Builder builder(scene, ctx);
  GameObject* root = builder.Build(json);
  if (!ctx.ok()) {
    // Destroying the root takes the partly built tree with it. The root is null when the top node
    // itself could not be made.
    if (root) scene.DestroyImmediate(*root);
    return nullptr;
  }
  return root;
}

// Works in two steps, numbering and then writing, because a field of the first object may refer to
// the last one.
Json WritePrefab(const GameObject& root, const std::function<std::string(const GameObject&)>& prefabPathOf) {
  const std::vector<const GameObject*> objects = HierarchyOf(root);
  std::unordered_map<std::uint64_t, long long> ids;
  long long next = 1;
  for (const GameObject* o : objects) {
    // Numbers run through objects and their components together. A root with one component besides
    // its transform, and one child, gets 1 for the root, 2 for the component and 3 for the child.
    ids[o->GetInstanceID()] = next++;
    for (auto& c : o->components())
      if (c.get() != &o->transform()) ids[c->GetInstanceID()] = next++;
  }
  WriteContext ctx;
  ctx.refOf = [&](const Object* target) -> Json {
    if (!target) return Json();
    const Object* key = target;
    // A transform is written as part of its object and has no id of its own, so a reference to it
    // becomes one to its game object.
    if (auto* t = dynamic_cast<const Transform*>(target)) key = &t->gameObject();
    // The tree is searched before prefab paths, so a reference to the root being written stays a
    // local id even if prefabPathOf knows a path for it.
    if (auto it = ids.find(key->GetInstanceID()); it != ids.end()) return Json{{"id", it->second}};
    const GameObject* go = dynamic_cast<const GameObject*>(key);
    // A component outside the tree is represented by the game object that carries it.
    if (!go)
      if (auto* c = dynamic_cast<const Component*>(key)) go = &c->gameObject();
    if (go && prefabPathOf) {
      const std::string path = prefabPathOf(*go);
      if (!path.empty()) return Json{{"prefab", path}};
    }
    return Json();
  };

  // A std::function because the lambda calls itself for the children. It captures locals by
  // reference and must not outlive this call.
  std::function<Json(const GameObject&)> node = [&](const GameObject& go) {
    Json j = Json::object();
    j["name"] = go.name();
    j["id"] = ids[go.GetInstanceID()];
    // Active, layer and tag are written only when they differ from the defaults tested here; the
    // reader leaves an absent key alone.
    if (!go.activeSelf()) j["active"] = false;
    if (go.layer() != 0) j["layer"] = go.layer();
    if (go.tag() != kUntagged) j["tag"] = go.tag();
    const Transform& t = go.transform();
    Json tj = Json::object();
    tj["position"] = Codec<Vector3>::Write(t.localPosition(), ctx);
    tj["rotation"] = Codec<Quaternion>::Write(t.localRotation(), ctx);
    tj["scale"] = Codec<Vector3>::Write(t.localScale(), ctx);
    j["transform"] = std::move(tj);
    Json comps = Json::array();
    for (auto& c : go.components()) {
      if (c.get() == &t) continue;
      // Looked up by the component's actual class, not by Component, so that the fields of the
      // derived type are written.
      const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(*c)));
      if (!type) continue;
      Json cj = Json::object();
      cj["type"] = type->name;
      cj["id"] = ids[c->GetInstanceID()];
      if (!c->enabled()) cj["enabled"] = false;
      const void* obj = type->fromComponent(*c);
      Json fields = Json::object();
      for (const FieldInfo* f : type->AllFields()) fields[f->name] = f->write(obj, ctx);
      cj["fields"] = std::move(fields);
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    for (const Transform* child : t.children()) children.push_back(node(child->gameObject()));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  };
  return node(root);
}

}  // namespace engine
