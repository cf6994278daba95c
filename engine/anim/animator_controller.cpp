/*
 * Loads state machine descriptions from JSON and lets an override controller swap clips without
 * touching the states. Reading is nested: ReadObject and ReadArray walk the JSON and track the
 * error path, while the lambdas fill in one level each. Transitions name their states in JSON but
 * use indices at run time, so they are collected raw and resolved once their layer is complete.
 * Players should get clips through ClipOf, as the layers of an override controller still hold the
 * base clips.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>

#include "engine/anim/anim_json.h"
#include "engine/core/serialize.h"

namespace engine {

// Returns the first match, so of two states with one name the second can't be reached by name.
int AnimatorLayer::FindState(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Checks both indices, so callers may pass the -1 that stands for no state. Null can also mean a
// valid state without a clip.
std::shared_ptr<AnimationClip> RuntimeAnimatorController::ClipOf(int layer, int state) const {
  const auto& ls = layers();
  if (layer < 0 || layer >= static_cast<int>(ls.size())) return nullptr;
  const auto& states = ls[static_cast<std::size_t>(layer)].states;
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  return states[static_cast<std::size_t>(state)].clip;
}

// One layer without parameters or transitions, so states change only through Animator::Play. Each
// state runs at speed 1.
std::shared_ptr<AnimatorController> AnimatorController::Simple(
    std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> states) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorLayer layer;
  layer.name = "Base Layer";
  for (auto& [name, clip] : states) layer.states.push_back({name, std::move(clip), 1.0f});
  c->layerList.push_back(std::move(layer));
  return c;
}

namespace {

const std::pair<const char*, AnimatorParameterType> kParameterTypes[] = {
    {"Float", AnimatorParameterType::Float},
    {"Int", AnimatorParameterType::Int},
    {"Bool", AnimatorParameterType::Bool},
    {"Trigger", AnimatorParameterType::Trigger}};
const std::pair<const char*, AnimatorConditionMode> kModes[] = {
    {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
    {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
    {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};

// Matching is exact, including case. On failure `out` keeps its old value and the error lists the
// accepted names.
template <class E, std::size_t N>
bool ReadName(const std::pair<const char*, E> (&table)[N], const Json& j, E& out, ReadContext& ctx) {
  if (j.is_string())
    for (auto& [name, value] : table)
      if (j.get<std::string>() == name) {
        out = value;
        return true;
      }
  std::string names;
  for (auto& [name, value] : table) names += (names.empty() ? "" : ", ") + std::string(name);
  ctx.Error("expected one of " + names + ", got " + j.dump());
  return false;
}

// Calls `field(key, value)` for every key; unknown keys are errors.
template <class F>
bool ReadObject(const Json& j, std::initializer_list<const char*> keys, ReadContext& ctx, F&& field) {
  if (!j.is_object()) {
    ctx.Error("expected an object, got " + JsonKindName(j));
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope scope(ctx, "." + it.key());
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) == keys.end()) {
      std::string names;
      for (const char* k : keys) names += (names.empty() ? "" : ", ") + std::string(k);
      ctx.Error("unknown key (expected " + names + ")");
      ok = false;
      continue;
    }
    // Calls `field` before looking at ok, so one bad key doesn't hide errors in the ones after it.
    ok = field(it.key(), it.value()) && ok;
  }
  return ok;
}

template <class F>
bool ReadArray(const Json& j, ReadContext& ctx, F&& item) {
  if (!j.is_array()) {
    ctx.Error("expected an array, got " + JsonKindName(j));
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
    ok = item(j[i]) && ok;
  }
  return ok;
}

}  // namespace

std::shared_ptr<AnimatorController> ReadAnimatorController(const Json& json, ReadContext& ctx) {
  auto c = std::make_shared<AnimatorController>();
  struct RawTransition {
    std::string from, to;
    AnimatorTransition t;
    // Error path of the transition, kept because its names are checked after the scopes that built
    // the path have closed.
    std::string where;
  };
  bool ok = ReadObject(json, {"parameters", "layers"}, ctx, [&](const std::string& key, const Json& v) {
    if (key == "parameters")
      return ReadArray(v, ctx, [&](const Json& p) {
        AnimatorParameter param;
        const bool good = ReadObject(p, {"name", "type", "default"}, ctx, [&](const std::string& k, const Json& x) {
          if (k == "name") return Codec<std::string>::Read(param.name, x, ctx);
          if (k == "type") return ReadName(kParameterTypes, x, param.type, ctx);
          // Only "default" is left here, as ReadObject passes on just the listed keys. A boolean
          // is stored as 1 or 0, the form Animator compares; numbers are read as they are.
          if (x.is_boolean()) {
            param.defaultValue = x.get<bool>() ? 1.0f : 0.0f;
            return true;
          }
          return Codec<float>::Read(param.defaultValue, x, ctx);
        });
        // Added even when a field failed, so conditions that use its name don't raise a second
        // error. The failure still makes the whole load return null.
        c->parameterList.push_back(param);
        return good;
      });
    return ReadArray(v, ctx, [&](const Json& l) {
      AnimatorLayer layer;
      std::string defaultState;
      std::vector<RawTransition> raw;
      bool good = ReadObject(l, {"name", "defaultState", "states", "transitions"}, ctx,
                             [&](const std::string& k, const Json& x) {
        if (k == "name") return Codec<std::string>::Read(layer.name, x, ctx);
        if (k == "defaultState") return Codec<std::string>::Read(defaultState, x, ctx);
        if (k == "states")
          return ReadArray(x, ctx, [&](const Json& s) {
            AnimatorState state;
            const bool g = ReadObject(s, {"name", "clip", "speed"}, ctx, [&](const std::string& sk, const Json& sv) {
              if (sk == "name") return Codec<std::string>::Read(state.name, sv, ctx);
              if (sk == "speed") return Codec<float>::Read(state.speed, sv, ctx);
              return Codec<std::shared_ptr<AnimationClip>>::Read(state.clip, sv, ctx);
            });
            layer.states.push_back(std::move(state));
            return g;
          });
        return ReadArray(x, ctx, [&](const Json& t) {
          RawTransition r;
          r.where = ctx.where;
          // The comma expression queues the transition only if it was read without error, so a
          // broken one is not reported again when its names are resolved.
          return ReadObject(t, {"from", "to", "conditions", "exitTime"}, ctx, [&](const std::string& tk, const Json& tv) {
            if (tk == "from") return Codec<std::string>::Read(r.from, tv, ctx);
            if (tk == "to") return Codec<std::string>::Read(r.to, tv, ctx);
            if (tk == "exitTime") return Codec<float>::Read(r.t.exitTime, tv, ctx);
            return ReadArray(tv, ctx, [&](const Json& cj) {
              AnimatorCondition cond;
              const bool g = ReadObject(cj, {"parameter", "mode", "threshold"}, ctx,
                                        [&](const std::string& ck, const Json& cv) {
                if (ck == "parameter") return Codec<std::string>::Read(cond.parameter, cv, ctx);
                if (ck == "mode") return ReadName(kModes, cv, cond.mode, ctx);
                return Codec<float>::Read(cond.threshold, cv, ctx);
              });
              r.t.conditions.push_back(cond);
              return g;
            });
          }) && (raw.push_back(std::move(r)), true);
        });
      });
      if (layer.states.empty()) {
        ctx.Error("a layer needs at least one state");
        good = false;
      }
      if (!defaultState.empty()) {
        layer.defaultState = layer.FindState(defaultState);
        if (layer.defaultState < 0) {
          ctx.Error("defaultState '" + defaultState + "' is not a state of the layer");
          good = false;
          // Puts a valid index back so the rest of the layer can still be checked; the load fails
          // all the same.
          layer.defaultState = 0;
        }
      }
      for (RawTransition& r : raw) {
        const std::string saved = ctx.where;
        // Points errors at the transition's own place in the JSON, and is undone before the next
        // one.
        ctx.where = r.where;
        // An empty source or "Any" becomes -1, which Animator takes as any state. A state named
        // "Any" therefore can't be a source of its own.
        r.t.from = r.from.empty() || r.from == "Any" ? -1 : layer.FindState(r.from);
        r.t.to = layer.FindState(r.to);
        // FindState also gives -1 for a misspelt name, so the text is tested again: "Any" passes
        // with -1, while "Wlak" with the same -1 is an error.
        if ((r.t.from < 0 && !(r.from.empty() || r.from == "Any")) || r.t.to < 0) {
          ctx.Error("transition from '" + r.from + "' to '" + r.to + "' names a state the layer does not have");
          good = false;
        }
        for (const AnimatorCondition& cond : r.t.conditions)
          if (std::none_of(c->parameterList.begin(), c->parameterList.end(),
                           [&](const AnimatorParameter& p) { return p.name == cond.parameter; })) {
            ctx.Error("condition names unknown parameter '" + cond.parameter + "'");
            good = false;
          }
        ctx.where = saved;
        layer.transitions.push_back(std::move(r.t));
      }
      c->layerList.push_back(std::move(layer));
      return good;
    });
  });
  // Asked only when all else went well, so a failed layer list isn't also reported as empty.
  if (ok && c->layerList.empty()) {
    ctx.Error("a controller needs at least one layer");
    ok = false;
  }
  return ok ? c : nullptr;
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base)
    : base_(std::move(base)) {}

// Overrides go by state name, so one entry covers that state in every layer. Setting null keeps
// the entry but brings the base clip back, since lookups skip empty clips.
void AnimatorOverrideController::SetClip(std::string_view stateName, std::shared_ptr<AnimationClip> clip) {
  for (auto& [name, c] : overrides_)
    if (name == stateName) {
      c = std::move(clip);
      return;
    }
  overrides_.emplace_back(std::string(stateName), std::move(clip));
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::GetClip(std::string_view stateName) const {
  for (auto& [name, c] : overrides_)
    if (name == stateName && c) return c;
  if (!base_) return nullptr;
  // The first layer that has the state decides, even if its clip there is null.
  for (std::size_t l = 0; l < base_->layers().size(); ++l) {
    const int s = base_->layers()[l].FindState(stateName);
    if (s >= 0) return base_->ClipOf(static_cast<int>(l), s);
  }
  return nullptr;
}

const std::vector<AnimatorLayer>& AnimatorOverrideController::layers() const {
  // The function returns a reference, so the empty list must outlive the call.
  static const std::vector<AnimatorLayer> none;
  return base_ ? base_->layers() : none;
}

const std::vector<AnimatorParameter>& AnimatorOverrideController::parameters() const {
  static const std::vector<AnimatorParameter> none;
  return base_ ? base_->parameters() : none;
}

// States come from the base, so indices mean the same in both controllers and Animator can keep
// playing when one replaces the other. With "Walk" overridden, an index naming "Walk" gives the
// new clip and other indices go to the base, which may be an override controller itself.
std::shared_ptr<AnimationClip> AnimatorOverrideController::ClipOf(int layer, int state) const {
  const auto& ls = layers();
  if (layer >= 0 && layer < static_cast<int>(ls.size())) {
    const auto& states = ls[static_cast<std::size_t>(layer)].states;
    if (state >= 0 && state < static_cast<int>(states.size()))
      for (auto& [name, c] : overrides_)
        if (c && name == states[static_cast<std::size_t>(state)].name) return c;
  }
  return base_ ? base_->ClipOf(layer, state) : nullptr;
}

}  // namespace engine
