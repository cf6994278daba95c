/*
 * Turns clip JSON into key lists, and a playback time into bone poses. While loading, ReadKeys
 * lets through only finite input and times that never decrease, because KeyBefore finds its key by
 * binary search and depends on that order. Sampling goes from Sample through WrapTime to
 * SampleVector or SampleRotation for each key list that is not empty. Tracks and bones are paired
 * by index alone, so a caller must build its bone list in track order.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_json.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// Index of the last key at or before `time`, or 0 when all keys are later. With keys at 0, 1, 1
// and 2 and time 1, upper_bound stops at index 3 and the result is 2, so of two keys at the same
// time the later one wins.
template <class Key>
std::size_t KeyBefore(const std::vector<Key>& keys, float time) {
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  return it == keys.begin() ? 0 : static_cast<std::size_t>(it - keys.begin()) - 1;
}

Vector3 SampleVector(const std::vector<VectorKey>& keys, float time) {
  const std::size_t i = KeyBefore(keys, time);
  // Holds the first value before the first key and the last value after the last one, so nothing
  // is extrapolated. An empty list must not get here, since this line would read keys[0]; Sample
  // tests for that.
  if (i + 1 >= keys.size() || time <= keys[i].time) return keys[i].value;
  const float span = keys[i + 1].time - keys[i].time;
  // Keys at 1 and 3 sampled at 1.5 give (1.5 - 1) / 2 = 0.25 of the way to the second key.
  return Vec3::LerpUnclamped(keys[i].value, keys[i + 1].value, span > 0 ? (time - keys[i].time) / span : 1.0f);
}

Quaternion SampleRotation(const std::vector<RotationKey>& keys, float time) {
  const std::size_t i = KeyBefore(keys, time);
  if (i + 1 >= keys.size() || time <= keys[i].time) return keys[i].value;
  const float span = keys[i + 1].time - keys[i].time;
  return Quat::SlerpUnclamped(keys[i].value, keys[i + 1].value, span > 0 ? (time - keys[i].time) / span : 1.0f);
}

// [[time, x, y, z], ...] with times that never go back.
template <class Key, class Convert>
bool ReadKeys(const Json& j, std::vector<Key>& out, float& lastTime, ReadContext& ctx, Convert convert) {
  if (!j.is_array()) {
    ctx.Error("expected an array of [time, x, y, z] keys, got " + JsonKindName(j));
    return false;
  }
  bool ok = true;
  // Below any accepted time, so the first key may sit at 0. Equal times pass the test further down
  // and make the value jump.
  float previous = -1;
  for (std::size_t k = 0; k < j.size(); ++k) {
    ReadContext::Scope scope(ctx, "[" + std::to_string(k) + "]");
    const Json& key = j[k];
    if (!key.is_array() || key.size() != 4 || !std::all_of(key.begin(), key.end(), [](const Json& v) { return v.is_number(); })) {
      ctx.Error("expected [time, x, y, z], got " + key.dump());
      ok = false;
      continue;
    }
    const float t = key[0].get<float>();
    const Vector3 v(key[1].get<float>(), key[2].get<float>(), key[3].get<float>());
    if (!std::isfinite(t) || t < 0 || !Vec3::IsFinite(v)) {
      ctx.Error("key time must be a finite number of seconds >= 0 and values finite, got " + key.dump());
      ok = false;
      continue;
    }
    if (t < previous) {
      ctx.Error("key times must not decrease (" + std::to_string(t) + " after " + std::to_string(previous) + ")");
      ok = false;
      continue;
    }
    previous = t;
    lastTime = std::max(lastTime, t);
    out.push_back(Key{t, convert(v)});
  }
  return ok;
}

}  // namespace

// When looping, negative times wrap forward: with length 2, -0.5 gives floor(-0.25) = -1 and so
// 1.5, while 5 gives 1. The negated comparison also catches a NaN length.
float AnimationClip::WrapTime(float time) const {
  if (!(length > 0) || !std::isfinite(time)) return 0;
  if (loop) return time - std::floor(time / length) * length;
  return std::clamp(time, 0.0f, length);
}

void AnimationClip::Sample(float time, const std::vector<Transform*>& bones) const {
  const float t = WrapTime(time);
  const std::size_t n = std::min(bones.size(), tracks.size());
  for (std::size_t i = 0; i < n; ++i) {
    Transform* bone = bones[i];
    if (!bone) continue;
    const BoneTrack& track = tracks[i];
    if (!track.position.empty() && !track.rotation.empty()) {
      bone->SetLocalPositionAndRotation(SampleVector(track.position, t), SampleRotation(track.rotation, t));
    } else if (!track.position.empty()) {
      bone->setLocalPosition(SampleVector(track.position, t));
    } else if (!track.rotation.empty()) {
      bone->setLocalRotation(SampleRotation(track.rotation, t));
    }
    if (!track.scale.empty()) bone->setLocalScale(SampleVector(track.scale, t));
  }
}

std::shared_ptr<AnimationClip> ReadAnimationClip(const Json& json, ReadContext& ctx) {
  if (!json.is_object()) {
    ctx.Error("an animation clip is a JSON object, got " + JsonKindName(json));
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  bool ok = true;
  float lastTime = 0;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    ReadContext::Scope scope(ctx, key);
    if (key == "length") {
      // The read stands left of `&& ok`, so an earlier failure does not skip it and one load
      // reports as many errors as it can.
      ok = Codec<float>::Read(clip->length, it.value(), ctx) && ok;
      if (clip->length < 0) {
        ctx.Error("length must not be negative");
        ok = false;
      }
    } else if (key == "loop") {
      ok = Codec<bool>::Read(clip->loop, it.value(), ctx) && ok;
    } else if (key == "tracks") {
      if (!it.value().is_array()) {
        ctx.Error("expected an array of tracks, got " + JsonKindName(it.value()));
        ok = false;
        continue;
      }
      for (std::size_t n = 0; n < it.value().size(); ++n) {
        ReadContext::Scope item(ctx, "[" + std::to_string(n) + "]");
        const Json& t = it.value()[n];
        if (!t.is_object()) {
          ctx.Error("a track is an object with a path and keys, got " + JsonKindName(t));
          ok = false;
          continue;
        }
        BoneTrack track;
        for (auto f = t.begin(); f != t.end(); ++f) {
          ReadContext::Scope field(ctx, "." + f.key());
          if (f.key() == "path") {
            ok = Codec<std::string>::Read(track.path, f.value(), ctx) && ok;
          } else if (f.key() == "position") {
            ok = ReadKeys(f.value(), track.position, lastTime, ctx, [](const Vector3& v) { return v; }) && ok;
          } else if (f.key() == "rotation") {
            // Angles become quaternions once, at load, so sampling can slerp without converting
            // again.
            ok = ReadKeys(f.value(), track.rotation, lastTime, ctx, [](const Vector3& e) { return Quat::Euler(e); }) && ok;
          } else if (f.key() == "scale") {
            ok = ReadKeys(f.value(), track.scale, lastTime, ctx, [](const Vector3& v) { return v; }) && ok;
          } else {
            ctx.Error("unknown key (expected path, position, rotation, scale)");
            ok = false;
          }
        }
        clip->tracks.push_back(std::move(track));
      }
    } else {
      ctx.Error("unknown key (expected length, loop, tracks)");
      ok = false;
    }
  }
  // Has to follow the loop, because lastTime is the latest key of all tracks. With no keys either,
  // length stays 0 and WrapTime pins every time to 0.
  if (!json.contains("length")) clip->length = lastTime;
  return ok ? clip : nullptr;
}

}  // namespace engine
