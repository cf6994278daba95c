/*
 * Carries components through their life and steps the frame. An activated component gets Awake
 * once, joins live_ with OnEnable, waits in pendingStart_ for Start, and is then called by
 * Dispatch until it is disabled or destroyed. Callbacks may create, disable or destroy things, so
 * loops around them use weak Refs, indices and nulled slots instead of iterators. Deferred
 * destruction is queued and runs at the frame's end: OnDisable first, then OnDestroy, then the
 * freeing of memory. Look-ups by type use cached lists, sorted again only when hierarchyVersion_
 * has moved or a member has joined.
 */
#include "engine/core/scene.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/core/assert.h"
#include "engine/core/debug.h"

namespace engine {

namespace {
std::string TypeName(const Component& c) { return TypeNameOf(typeid(c)); }

// The names stand in the order of the Callback enum, whose value is the index; the two must change
// together.
const char* CallbackName(int cb) {
  static const char* names[] = {"Awake",      "OnEnable",   "Start",     "FixedUpdate",
                                "Update",     "LateUpdate", "OnDisable", "OnDestroy"};
  return names[cb];
}

// The subtree as weak handles: callbacks may destroy or move objects on the way.
void CollectSubtree(Transform& t, std::vector<Ref<GameObject>>& out) {
  for (const GameObject* go : HierarchyOf(t.gameObject())) out.emplace_back(const_cast<GameObject*>(go));
}
}  // namespace

// The cached answer for one type asked for. members holds raw pointers, so a component must pass
// through ComponentRemoved before it is freed.
struct Scene::TypeList {
  bool (*matches)(const Component&) = nullptr;
  std::uint64_t bit = 0;  // 0 beyond the mask's width: removal then searches the list
  std::vector<Component*> members;
  std::uint64_t sortedAt = ~0ull;  // hierarchy version of the last sort
  bool unsorted = true;            // a member joined since
};

Scene::Scene() : runner_(*this) { AssertMainThread(); }

Scene::~Scene() {
  // Objects go first, with their callbacks, while systems and services still exist.
  while (!roots_.empty()) DestroyNow(roots_.back()->gameObject());
  pendingDestroy_.clear();
  runner_.CollectStopped();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
  AssertMainThread();
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& go = *owned;
  go.sceneIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  go.transform_->AttachTo(parent, -1);
  go.activeInHierarchy_ = !parent || parent->gameObject().activeInHierarchy();
  ComponentAdded(*go.transform_);
  return go;
}

void Scene::AddRoot(Transform& t, int index) {
  // An index out of range, such as the default -1, appends; index 1 with roots A, B gives A, new,
  // B.
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(&t);
  else
    roots_.insert(roots_.begin() + index, &t);
  HierarchyChanged();
}

void Scene::RemoveRoot(Transform& t) {
  std::erase(roots_, &t);
  HierarchyChanged();
}

// ---- per-type lists ----

void Scene::NumberHierarchy() const {
  if (numberedVersion_ == hierarchyVersion_) return;
  std::size_t next = 0;
  // Pre-order walk: pushing in reverse makes the first child come off the stack first. Root A with
  // children B and C, then root D, are numbered 0, 1, 2, 3.
  std::vector<const Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().hierarchyIndex_ = next++;
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  numberedVersion_ = hierarchyVersion_;
}

const std::vector<Component*>& Scene::ComponentsOfType(std::type_index type,
                                                       bool (*matches)(const Component&)) const {
  auto& slot = typeLists_[type];
  if (!slot) {
    slot = std::make_unique<TypeList>();
    slot->matches = matches;
    // The first 64 lists get a bit each; later ones keep 0, as shifting a 64-bit value by 64 or
    // more is undefined.
    if (typeListOrder_.size() < 64) slot->bit = std::uint64_t{1} << typeListOrder_.size();
    typeListOrder_.push_back(slot.get());
    for (const auto& go : objects_)
      for (const auto& c : go->components_)
        if (matches(*c)) {
          slot->members.push_back(c.get());
          c->typeLists_ |= slot->bit;
        }
  }
  TypeList& list = *slot;
  if (list.unsorted || list.sortedAt != hierarchyVersion_) {
    NumberHierarchy();
    // Objects compare by hierarchy number, two components of one object by which is met first in
    // components_. Equal a and b have to give false, because std::sort needs a strict weak order.
    std::sort(list.members.begin(), list.members.end(), [](const Component* a, const Component* b) {
      const GameObject& ga = *a->gameObject_;
      const GameObject& gb = *b->gameObject_;
      if (&ga != &gb) return ga.hierarchyIndex_ < gb.hierarchyIndex_;
      for (const auto& c : ga.components_) {
        if (c.get() == a) return c.get() != b;
        if (c.get() == b) return false;
      }
      return false;
    });
    list.sortedAt = hierarchyVersion_;
    list.unsorted = false;
  }
  return list.members;
}

void Scene::ComponentAdded(Component& c) {
  StructureChanged();
  // Only lists already asked for are touched. The new member goes at the end and the sort waits
  // for the next query, so adding many components costs one sort.
  for (TypeList* list : typeListOrder_)
    if (list->matches(c)) {
      list->members.push_back(&c);
      list->unsorted = true;
      c.typeLists_ |= list->bit;
    }
}

void Scene::ComponentRemoved(Component& c) {
  StructureChanged();
  for (TypeList* list : typeListOrder_)
    if (list->bit == 0 || (c.typeLists_ & list->bit)) std::erase(list->members, &c);
  c.typeLists_ = 0;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    // Once the leading slashes are gone, "/A/B/C" splits into root A and rest B/C. Several roots
    // may be called A, so a missing or inactive match moves on to the next one.
    const auto slash = nameOrPath.find('/');
    const std::string_view rootName = nameOrPath.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    for (Transform* root : roots_) {
      if (root->name() != rootName) continue;
      if (Transform* t = root->Find(rest); t && t->gameObject().activeInHierarchy())
        return &t->gameObject();
    }
    return nullptr;
  }
  std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (!t->gameObject().activeInHierarchy()) continue;
    if (t->name() == nameOrPath) return &t->gameObject();
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// ---- callbacks ----

void Scene::Report(const std::exception* e, const std::string& where) {
  if (e)
    Debug::LogException(*e, where);
  else
    Debug::LogException("unknown exception", where);
  if (onCallbackException) onCallbackException(where);
}

// Contains what a callback throws, so one failing component does not cut short the pass or
// teardown around it. The handlers still read c, so it has to outlive its own callback.
void Scene::Invoke(Component& c, Callback cb) {
  try {
    switch (cb) {
      case Callback::Awake: c.Awake(); break;
      case Callback::OnEnable: c.OnEnable(); break;
      case Callback::Start: c.Start(); break;
      case Callback::FixedUpdate: c.FixedUpdate(); break;
      case Callback::Update: c.Update(); break;
      case Callback::LateUpdate: c.LateUpdate(); break;
      case Callback::OnDisable: c.OnDisable(); break;
      case Callback::OnDestroy: c.OnDestroy(); break;
    }
  } catch (const std::exception& e) {
    Report(&e, "at " + TypeName(c) + "." + CallbackName(int(cb)) + " on '" +
                   c.transform().GetPath() + "'");
  } catch (...) {
    Report(nullptr, "at " + TypeName(c) + "." + CallbackName(int(cb)) + " on '" +
                        c.transform().GetPath() + "'");
  }
}

void Scene::InvokeSystems(void (SceneSystem::*hook)(), const char* what) {
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    try {
      (systems_[i].get()->*hook)();
    } catch (const std::exception& e) {
      Report(&e, std::string("in scene system ") + what);
    } catch (...) {
      Report(nullptr, std::string("in scene system ") + what);
    }
  }
}

// ---- activation ----

void Scene::ComponentBecameActive(Component& c) {
  if (templateStore_ || c.destroyed_ || &c == c.gameObject_->transform_) return;
  if (!c.awoken_) {
    // Set before the call, so neither re-entry nor a throwing Awake leads to a second Awake.
    c.awoken_ = true;
    Invoke(c, Callback::Awake);
  }
  // Tested again after Awake, which may have disabled or destroyed the component, switched its
  // object off, or already made it live.
  if (c.enabled_ && !c.live_ && !c.destroyed_ && c.gameObject_->activeInHierarchy_)
    SetComponentLive(c, true);
}

void Scene::SetComponentLive(Component& c, bool live) {
  if (c.live_ == live) return;
  c.live_ = live;
  StructureChanged();
  if (live) {
    c.dispatchSlot_ = static_cast<std::int32_t>(live_.size());
    live_.push_back(&c);
    // startPending_ prevents a second entry when a component is switched off and on again before
    // its Start.
    if (!c.started_ && !c.startPending_) {
      c.startPending_ = true;
      pendingStart_.emplace_back(&c);
    }
    Invoke(c, Callback::OnEnable);
  } else {
    if (c.dispatchSlot_ >= 0) {
      // Nulled, not erased: a Dispatch further up the call stack may be walking live_ by index.
      // Frame closes the gaps at its end.
      live_[c.dispatchSlot_] = nullptr;
      c.dispatchSlot_ = -1;
      liveHoles_ = true;
    }
    Invoke(c, Callback::OnDisable);
  }
}

void Scene::RefreshActive(GameObject& top) {
  std::vector<Ref<GameObject>> subtree;
  CollectSubtree(top.transform(), subtree);
  // First settle every flag, so callbacks see the final state of the whole subtree.
  std::vector<std::pair<Ref<GameObject>, bool>> changed;
  // Parents have to come before children here, as a child reads its parent's flag, which may have
  // just changed. No callback runs in this loop, so the Refs need no check.
  for (auto& ref : subtree) {
    GameObject& go = *ref;
    const Transform* parent = go.transform().parent();
    const bool now = go.activeSelf_ && !go.destroyQueued_ &&
                     (!parent || parent->gameObject().activeInHierarchy_);
    if (now != go.activeInHierarchy_) {
      go.activeInHierarchy_ = now;
      StructureChanged();
      changed.emplace_back(ref, now);
    }
  }
  if (templateStore_) return;
  for (auto& [ref, active] : changed) {
    GameObject* go = ref.get();
    if (!go || go->activeInHierarchy_ != active) continue;  // destroyed or flipped back meanwhile
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (active) {
        ComponentBecameActive(c);
      } else {
        // SetComponentLive does not stop routines, so it is done here, for disabled components as
        // well.
        runner_.StopAll(c);
        if (c.live_) SetComponentLive(c, false);
      }
      if (!ref) break;
    }
  }
}

// ---- frame ----

void Scene::FlushStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    // Swapped out so that components enabled by a Start gather in a fresh list, which the outer
    // loop takes next.
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      c->startPending_ = false;
      // A component disabled before its Start is dropped; with startPending_ cleared, enabling it
      // again queues it anew.
      if (!c->live_ || c->started_) continue;
      c->started_ = true;
      Invoke(*c, Callback::Start);
    }
  }
}

void Scene::Dispatch(Callback cb) {
  // New components join the end of the list unstarted, so a pass never calls them early.
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->started_) Invoke(*c, cb);
  }
}

namespace {
// CPU seconds of the calling thread: frame timings then hold on a busy machine.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Adds the time `hook` takes to `slot` when timing is on.
template <class F>
void Timed(bool on, double& slot, F&& hook) {
  if (!on) return hook();
  const double start = ThreadSeconds();
  hook();
  slot += ThreadSeconds() - start;
}
}  // namespace

void Scene::Frame() {
  AssertMainThread();
  const bool timed = timings_ != nullptr;
  const double frameStart = timed ? ThreadSeconds() : 0.0;
  FrameTiming timing;
  const int steps = time_.BeginFrame();
  Debug::SetClock(time_.frameCount(), time_.timeAsDouble());

  InvokeSystems(&SceneSystem::OnFrameBegin, "OnFrameBegin");

  for (int i = 0; i < steps; ++i) {
    time_.BeginFixedStep();
    // Flushed in each step, so a component enabled in one step has its Start before FixedUpdate of
    // the next.
    FlushStarts();
    Dispatch(Callback::FixedUpdate);
    InvokeSystems(&SceneSystem::OnFixedUpdate, "OnFixedUpdate");
    // Sums over the steps: three steps of 2 ms give 6 ms of physics.
    Timed(timed, timing.physics, [&] { InvokeSystems(&SceneSystem::OnPhysicsStep, "OnPhysicsStep"); });
    runner_.ResumeFixed();
    time_.EndFixedStep();
  }

  FlushStarts();
  Dispatch(Callback::Update);
  InvokeSystems(&SceneSystem::OnUpdate, "OnUpdate");
  runner_.ResumeUpdate();

  Timed(timed, timing.animation, [&] { InvokeSystems(&SceneSystem::OnAnimate, "OnAnimate"); });

  // There is no FlushStarts since Update, so a component first enabled during it gets neither
  // Start nor LateUpdate until the next frame.
  Dispatch(Callback::LateUpdate);
  InvokeSystems(&SceneSystem::OnLateUpdate, "OnLateUpdate");

  Timed(timed, timing.render, [&] { InvokeSystems(&SceneSystem::OnRender, "OnRender"); });

  runner_.ResumeEndOfFrame();
  InvokeSystems(&SceneSystem::OnEndOfFrame, "OnEndOfFrame");
  ProcessDestroys();

  // Compacted here, when no pass is walking live_. From A, null, B the slot of B goes from 2 to 1,
  // and it has to be rewritten because SetComponentLive and Free index by it.
  if (liveHoles_) {
    std::erase(live_, nullptr);
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->dispatchSlot_ = static_cast<std::int32_t>(i);
    liveHoles_ = false;
  }
  if (timed) {
    timing.total = ThreadSeconds() - frameStart;
    timings_->push_back(timing);
  }
}

// ---- destruction ----

void Scene::QueueDestroy(Object& target, float delay) {
  // No delay: at this frame's end, whatever the clock says.
  const double due = delay > 0 ? time_.timeAsDouble() + delay : -std::numeric_limits<double>::infinity();
  pendingDestroy_.push_back({Ref<Object>(&target), due});
}

void Scene::Destroy(GameObject& object, float delay) { QueueDestroy(object, delay); }

void Scene::Destroy(Component& component, float delay) {
  if (&component == &component.transform()) {
    Debug::LogError("Destroying the transform component is not permitted; destroy the game object '" +
                    component.name() + "' instead");
    return;
  }
  QueueDestroy(component, delay);
}

void Scene::DestroyImmediate(GameObject& object) { DestroyNow(object); }

void Scene::ProcessDestroys() {
  // OnDestroy may destroy more; those go in the same frame. The bound keeps a pathological chain
  // from hanging the frame.
  for (int pass = 0; pass < 64 && !pendingDestroy_.empty(); ++pass) {
    const double now = time_.timeAsDouble();
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pendingDestroy_) (p.dueTime <= now ? due : later).push_back(p);
    // The queue is replaced before callbacks run, so what OnDestroy adds waits for the next pass.
    // At time 10, an entry due at 12 stays queued, and a pass that finds nothing due ends the
    // loop.
    pendingDestroy_.swap(later);
    if (due.empty()) break;
    for (auto& p : due) {
      Object* o = p.target.get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(*c);
    }
  }
}

void Scene::DestroyNow(GameObject& object) {
  Ref<GameObject> self(&object);
  // Tear down until nothing new appears: callbacks may add children to a dying object.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<Ref<GameObject>> subtree;
    CollectSubtree(object.transform(), subtree);
    bool any = false;
    for (auto& ref : subtree) {
      if (!ref) continue;
      // Keeps RefreshActive from switching the object on again during teardown.
      ref->destroyQueued_ = true;
      StructureChanged();
      const bool wasActive = ref->activeInHierarchy_;
      ref->activeInHierarchy_ = false;
      if (!wasActive) continue;
      for (std::size_t i = 0; ref && i < ref->components_.size(); ++i) {
        Component& c = *ref->components_[i];
        runner_.StopAll(c);
        if (c.live_) {
          SetComponentLive(c, false);
          any = true;
        }
      }
    }
    // OnDestroy children first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
      GameObject* go = it->get();
      if (!go) continue;
      for (std::size_t i = 0; go && i < go->components_.size(); ++i) {
        Component& c = *go->components_[i];
        if (c.destroyed_) continue;
        c.destroyed_ = true;
        runner_.StopAll(c);
        if (c.awoken_ && &c != go->transform_) {
          Invoke(c, Callback::OnDestroy);
          any = true;
        }
        if (!*it) go = nullptr;
      }
    }
    // If no callback ran, nothing can have been added. An ordinary object takes two passes: the
    // first runs its callbacks, the second finds none left.
    if (!self || !any) break;
  }
  if (!self) return;
  // Stopped frames go before the object does, since their locals may refer to it; while a routine
  // body runs this does nothing and they go later.
  runner_.CollectStopped();
  // Free does not unlink the top object, so it must leave its parent or the roots first.
  object.transform().DetachFromParent();
  Free(object);
}

void Scene::Free(GameObject& object) {
  // Children first; each is removed from the storage by swapping in the last object.
  while (!object.transform().children().empty()) {
    Transform* child = object.transform().children().back();
    object.transform().children_.pop_back();
    child->parent_ = nullptr;
    Free(child->gameObject());
  }
  // live_ and the type lists hold raw pointers, so each component leaves both before it is freed.
  for (auto& c : object.components_) {
    if (c->dispatchSlot_ >= 0) {
      live_[c->dispatchSlot_] = nullptr;
      liveHoles_ = true;
    }
    ComponentRemoved(*c);
  }
  // Read only after the children are freed, as their swaps may move this object. Removing B from
  // A, B, C, D puts D at index 1 and drops the last place, so objects_ is not in hierarchy order.
  const std::size_t index = object.sceneIndex_;
  if (index != objects_.size() - 1) {
    std::swap(objects_[index], objects_.back());
    objects_[index]->sceneIndex_ = index;
  }
  objects_.pop_back();
}

void Scene::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  runner_.StopAll(c);
  if (c.live_) SetComponentLive(c, false);
  // Set after OnDisable and before OnDestroy: look-ups by type skip the component from here on,
  // and a nested destroy returns at once.
  c.destroyed_ = true;
  StructureChanged();
  if (c.awoken_) Invoke(c, Callback::OnDestroy);
  runner_.CollectStopped();
  GameObject& go = c.gameObject();
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) {
    ComponentRemoved(c);
    go.components_.erase(it);
    ++go.componentsVersion_;
  }
}

}  // namespace engine
