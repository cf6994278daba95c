/*
 * Runs one small state machine per layer and poses bones from the clip of each layer's current
 * state. Update advances the layer's time, lets FollowTransitions switch the state, then samples
 * the clip through a cached binding of tracks to transforms. layers_ holds indices into the
 * controller's states and values_ runs parallel to its parameters, so both must be rebuilt or
 * matched up whenever the controller changes. All parameter types share the one float array, with
 * bools and triggers stored as 0 or 1.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"

namespace engine {

void HumanBone::Reflect(TypeBuilder<HumanBone>& t) { t.Field("bone", &HumanBone::bone).Field("path", &HumanBone::path); }

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller).Field("speed", &Animator::speed_).Field("humanBones", &Animator::humanBones);
}

const std::shared_ptr<RuntimeAnimatorController>& Animator::runtimeAnimatorController() const { return runtime_; }

void Animator::Awake() {
  // A controller installed from code before Awake stays in place.
  if (!runtime_ && controller) setRuntimeAnimatorController(controller);
}

void Animator::OnEnable() {
  // Without an AnimationSystem in the scene the animator is not registered, and it moves only if
  // something calls Update directly.
  if (auto* system = scene().GetSystem<AnimationSystem>()) system->Add(*this);
}

void Animator::OnDisable() {
  if (auto* system = scene().GetSystem<AnimationSystem>()) system->Remove(*this);
}

void Animator::setSpeed(float speed) {
  if (!std::isfinite(speed)) {
    Debug::LogError("Animator.speed must be finite on '" + name() + "'");
    return;
  }
  speed_ = speed;
}

namespace {
// Compares state names position by position, because LayerState stores indices that must mean the
// same state in both controllers. Clips, transitions and parameters may differ. A null on either
// side counts as different, so a first install sets the layers up.
bool SameStates(const RuntimeAnimatorController* a, const RuntimeAnimatorController* b) {
  if (!a || !b) return false;
  const auto& la = a->layers();
  const auto& lb = b->layers();
  if (la.size() != lb.size()) return false;
  for (std::size_t l = 0; l < la.size(); ++l) {
    if (la[l].states.size() != lb[l].states.size()) return false;
    for (std::size_t s = 0; s < la[l].states.size(); ++s)
      if (la[l].states[s].name != lb[l].states[s].name) return false;
  }
  return true;
}
}  // namespace

void Animator::setRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c) {
  const bool keep = SameStates(runtime_.get(), c.get());
  // Copied before runtime_ is replaced, since that may destroy the old controller. The values need
  // a copy too, because ResetParameters clears values_ before it reads the old ones.
  std::vector<AnimatorParameter> previous = runtime_ ? runtime_->parameters() : std::vector<AnimatorParameter>{};
  std::vector<float> values = values_;
  runtime_ = std::move(c);
  if (!keep) ResetLayers();
  ResetParameters(&previous, &values);
}

void Animator::ResetLayers() {
  layers_.clear();
  if (!runtime_) return;
  // A default index past the end is cut to the last state: 5 with two states becomes 1. A layer
  // without states gets -1, which Update skips.
  for (const AnimatorLayer& l : runtime_->layers())
    layers_.push_back({l.states.empty() ? -1 : std::min<int>(l.defaultState, static_cast<int>(l.states.size()) - 1), 0});
}

void Animator::ResetParameters(const std::vector<AnimatorParameter>* previous, const std::vector<float>* values) {
  values_.clear();
  if (!runtime_) return;
  for (const AnimatorParameter& p : runtime_->parameters()) {
    float v = p.defaultValue;
    // A value carries over only if name and type both match, so a Bool that became a Float starts
    // at its default. A trigger still waiting to fire survives the swap.
    if (previous && values)
      for (std::size_t i = 0; i < previous->size() && i < values->size(); ++i)
        if ((*previous)[i].name == p.name && (*previous)[i].type == p.type) v = (*values)[i];
    values_.push_back(v);
  }
}

// Bindings are only dropped here; BindingFor builds them again at the next Update. Every layer
// also returns to its default state at time 0, while parameter values stay unless the controller
// is installed here for the first time.
void Animator::Rebind() {
  bindings_.clear();
  if (!runtime_ && controller) setRuntimeAnimatorController(controller);
  ResetLayers();
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!runtime_ || layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Debug::LogWarning("Animator.Play: '" + name() + "' has no layer " + std::to_string(layer));
    return;
  }
  const int state = runtime_->layers()[static_cast<std::size_t>(layer)].FindState(stateName);
  if (state < 0) {
    Debug::LogWarning("Animator.Play: '" + name() + "' has no state '" + std::string(stateName) + "' in layer " +
                      std::to_string(layer));
    return;
  }
  // ClipOf is asked rather than the state, so an override's clip sets the length. Starting at 0.25
  // of a 2 second clip gives 0.5 seconds; without a clip the time is 0.
  const auto clip = runtime_->ClipOf(layer, state);
  const float length = clip ? clip->length : 0.0f;
  LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  ls.state = state;
  ls.time = std::isfinite(normalizedTime) ? normalizedTime * length : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!runtime_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  if (ls.state < 0) return info;
  const AnimatorState& state = runtime_->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(ls.state)];
  info.name = state.name;
  info.speed = state.speed;
  if (const auto clip = runtime_->ClipOf(layer, ls.state)) {
    info.length = clip->length;
    info.loop = clip->loop;
    // Not wrapped: 5 seconds into a 2 second clip reads 2.5.
    info.normalizedTime = clip->length > 0 ? ls.time / clip->length : 0.0f;
  }
  return info;
}

// The returned reference holds only until the next call, since adding a binding can move the
// vector's elements.
Animator::Binding& Animator::BindingFor(const std::shared_ptr<AnimationClip>& clip) {
  for (Binding& b : bindings_)
    if (b.clip == clip.get()) return b;
  Binding b;
  b.clip = clip.get();
  b.keep = clip;
  for (const BoneTrack& track : clip->tracks) {
    Transform* bone = track.path.empty() ? &transform() : transform().Find(track.path);
    // Pushed even when the path finds no transform, so that bones stay parallel to the clip's
    // tracks. Such a bone stays unposed until Rebind.
    b.bones.emplace_back(bone);
  }
  bindings_.push_back(std::move(b));
  return bindings_.back();
}

// A condition on a parameter the controller lacks never holds, so its transition is never taken.
bool Animator::Holds(const AnimatorCondition& c) const {
  const auto& params = runtime_->parameters();
  for (std::size_t i = 0; i < params.size() && i < values_.size(); ++i) {
    if (params[i].name != c.parameter) continue;
    const float v = values_[i];
    switch (c.mode) {
      case AnimatorConditionMode::If: return v != 0;
      case AnimatorConditionMode::IfNot: return v == 0;
      case AnimatorConditionMode::Greater: return v > c.threshold;
      case AnimatorConditionMode::Less: return v < c.threshold;
      case AnimatorConditionMode::Equals: return v == c.threshold;
      case AnimatorConditionMode::NotEqual: return v != c.threshold;
    }
  }
  return false;
}

// Tries transitions in list order and takes the first that fits, so order is priority. One with no
// conditions and a negative exitTime fires at once.
void Animator::FollowTransitions(int layer) {
  const AnimatorLayer& l = runtime_->layers()[static_cast<std::size_t>(layer)];
  LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  for (const AnimatorTransition& t : l.transitions) {
    // A negative `from` means any state. Such a transition is passed over while its target is
    // already playing, or it would restart that state on every update; a transition that names its
    // source may lead back to itself.
    if (t.from >= 0 ? t.from != ls.state : t.to == ls.state) continue;
    if (t.exitTime >= 0) {
      const auto clip = runtime_->ClipOf(layer, ls.state);
      // With a 2 second clip and exitTime 0.75, the transition waits at 1.4 seconds (0.7) and may
      // go at 1.5. Later loops count on past 1. A state without a clip counts as played once.
      const float nt = clip && clip->length > 0 ? ls.time / clip->length : 1.0f;
      if (nt < t.exitTime) continue;
    }
    bool all = true;
    for (const AnimatorCondition& c : t.conditions) all = all && Holds(c);
    if (!all) continue;
    const auto& params = runtime_->parameters();
    // Triggers are used up only when the whole transition is taken, not when a single condition
    // holds. Layers run in order, so a later layer no longer sees a trigger spent here.
    for (const AnimatorCondition& c : t.conditions)
      for (std::size_t i = 0; i < params.size() && i < values_.size(); ++i)
        if (params[i].name == c.parameter && params[i].type == AnimatorParameterType::Trigger) values_[i] = 0;
    ls.state = t.to;
    ls.time = 0;
    return;  // one transition per layer and update
  }
}

void Animator::Update(float deltaTime) {
  if (!runtime_) return;
  if (layers_.size() != runtime_->layers().size()) ResetLayers();
  const float step = std::isfinite(deltaTime) ? deltaTime * speed_ : 0.0f;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const int layer = static_cast<int>(l);
    if (layers_[l].state < 0) continue;
    const AnimatorState& state = runtime_->layers()[l].states[static_cast<std::size_t>(layers_[l].state)];
    // The time grows by the old state's speed: 0.02 s at speed 2 and state speed 0.5 adds 0.02.
    layers_[l].time += step * state.speed;
    FollowTransitions(layer);
    // Looked up after the transitions, so a newly entered state is posed at time 0 in this same
    // update.
    const auto clip = runtime_->ClipOf(layer, layers_[l].state);
    if (!clip) continue;
    Binding& b = BindingFor(clip);
    scratch_.clear();
    for (const Ref<Transform>& r : b.bones) scratch_.push_back(r.get());
    clip->Sample(layers_[l].time, scratch_);
  }
}

int Animator::FindParameter(std::string_view n, AnimatorParameterType type, const char* what) const {
  if (runtime_) {
    const auto& params = runtime_->parameters();
    for (std::size_t i = 0; i < params.size() && i < values_.size(); ++i)
      if (params[i].name == n) {
        // Float and Int stand in for each other, and so do Bool and Trigger; SetTrigger relies on
        // this by going through SetBool. A name found with the wrong kind ends in the same warning
        // as a missing one.
        const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        const bool paramNumeric =
            params[i].type == AnimatorParameterType::Float || params[i].type == AnimatorParameterType::Int;
        if (numeric == paramNumeric) return static_cast<int>(i);
      }
  }
  Debug::LogWarning(std::string("Animator.") + what + ": '" + name() + "' has no parameter '" + std::string(n) + "'");
  return -1;
}

void Animator::SetBool(std::string_view n, bool value) {
  if (int i = FindParameter(n, AnimatorParameterType::Bool, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view n) const {
  const int i = FindParameter(n, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
void Animator::SetFloat(std::string_view n, float value) {
  if (int i = FindParameter(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view n) const {
  const int i = FindParameter(n, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::SetInteger(std::string_view n, int value) {
  if (int i = FindParameter(n, AnimatorParameterType::Int, "SetInteger"); i >= 0)
    values_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view n) const {
  const int i = FindParameter(n, AnimatorParameterType::Int, "GetInteger");
  // Cuts toward zero, so 2.7 stored by SetFloat reads as 2.
  return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}
void Animator::SetTrigger(std::string_view n) { SetBool(n, true); }
void Animator::ResetTrigger(std::string_view n) { SetBool(n, false); }

// The first map entry for the bone decides, and its path is searched on each call, so hierarchy
// changes show without Rebind.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  for (const HumanBone& b : humanBones)
    if (b.bone == bone) return b.path.empty() ? &transform() : transform().Find(b.path);
  return nullptr;
}

}  // namespace engine
