/*
 * Renders a JSON recipe into a mono AudioClip. SynthesizeClip reads the whole recipe first,
 * reporting problems to ctx and carrying on, so that one load can list several; it renders only if
 * ctx is still without errors. Each layer passes from oscillator through a one-pole low-pass to
 * envelope and volume, and is added to a shared buffer that is scaled and clamped at the end. One
 * noise generator runs on through all layers, so the order of noise layers affects the result.
 */
#include "engine/audio/synth.h"

#include "engine/core/serialize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Negative defaults mean "not given": without frequencyEnd the pitch stays constant, and without
// duration the layer runs to the end of the clip. A lowpass of 0 turns the filter off. The ranges
// in ReadLayer keep a recipe from supplying these marker values itself.
struct Layer {
  Wave wave = Wave::Sine;
  double frequency = 440, frequencyEnd = -1;
  double volume = 1, start = 0, duration = -1;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.05;
  double lowpass = 0;
};

// Writes to out only on success, so a rejected value leaves the default in place. Both bounds are
// allowed values.
bool ReadNumber(const Json& j, double& out, double lo, double hi, ReadContext& ctx) {
  if (!j.is_number() || !std::isfinite(j.get<double>())) {
    ctx.Error("expected a number, got " + j.dump());
    return false;
  }
  const double v = j.get<double>();
  if (v < lo || v > hi) {
    ctx.Error("number " + j.dump() + " outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    return false;
  }
  out = v;
  return true;
}

bool ReadLayer(const Json& j, Layer& l, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object, got " + JsonKindName(j));
    return false;
  }
  // ctx is shared with the rest of the recipe, so an earlier error makes this return false even
  // for a good layer. Nothing is lost, as any error stops the render anyway.
  const bool before = ctx.ok();
  for (auto it = j.begin(); it != j.end(); ++it) {
    ReadContext::Scope s(ctx, "." + it.key());
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "wave") {
      static const std::pair<const char*, Wave> kWaves[] = {
          {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
      bool found = false;
      // A value that is not a string matches no name and ends in the same error as an unknown one.
      for (auto& [name, w] : kWaves)
        if (v.is_string() && v.get<std::string>() == name) l.wave = w, found = true;
      if (!found) ctx.Error("expected one of sine, square, saw, triangle, noise, got " + v.dump());
    } else if (k == "frequency") {
      ReadNumber(v, l.frequency, 1, 22000, ctx);
    } else if (k == "frequencyEnd") {
      ReadNumber(v, l.frequencyEnd, 1, 22000, ctx);
    } else if (k == "volume") {
      ReadNumber(v, l.volume, 0, 4, ctx);
    } else if (k == "start") {
      ReadNumber(v, l.start, 0, 60, ctx);
    } else if (k == "duration") {
      ReadNumber(v, l.duration, 0, 60, ctx);
    } else if (k == "attack") {
      ReadNumber(v, l.attack, 0, 60, ctx);
    } else if (k == "decay") {
      ReadNumber(v, l.decay, 0, 60, ctx);
    } else if (k == "sustain") {
      ReadNumber(v, l.sustain, 0, 1, ctx);
    } else if (k == "release") {
      ReadNumber(v, l.release, 0, 60, ctx);
    } else if (k == "lowpass") {
      ReadNumber(v, l.lowpass, 1, 22000, ctx);
    } else {
      ctx.Error("unknown key");
    }
  }
  return before && ctx.ok();
}

// Envelope level at t seconds into a layer of length d.
double Envelope(const Layer& l, double t, double d) {
  // With attack 0.1, decay 0.2 and sustain 0.5, the level is 0.5 at t = 0.05, 0.75 at t = 0.2 and
  // 0.5 from t = 0.3 on. The strict comparisons skip an attack or decay of zero, so neither is
  // divided by.
  double level;
  if (t < l.attack) level = t / l.attack;
  else if (t < l.attack + l.decay) level = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
  else level = l.sustain;
  const double releaseStart = d - l.release;
  // The release multiplies whatever level was reached, so a layer that ends during its attack
  // still fades to zero. If the release is longer than the layer, the fade is already under way at
  // the start: d = 0.02 with release 0.05 begins at a factor of 0.4.
  if (l.release > 0 && t > releaseStart) level *= std::max(0.0, (d - t) / l.release);
  return level;
}

}  // namespace

std::shared_ptr<AudioClip> SynthesizeClip(const Json& recipe, std::string name, ReadContext& ctx) {
  if (!recipe.is_object()) {
    ctx.Error("expected a recipe object, got " + JsonKindName(recipe));
    return nullptr;
  }
  double duration = -1, rate = 44100, peak = -1, seed = 1;
  std::vector<Layer> layers;
  for (auto it = recipe.begin(); it != recipe.end(); ++it) {
    ReadContext::Scope s(ctx, it.key());
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "duration") ReadNumber(v, duration, 0.001, 60, ctx);
    else if (k == "sampleRate") ReadNumber(v, rate, 8000, 192000, ctx);
    else if (k == "peak") ReadNumber(v, peak, 0.01, 1, ctx);
    else if (k == "seed") ReadNumber(v, seed, 0, 4294967295.0, ctx);
    else if (k == "layers") {
      if (!v.is_array() || v.empty()) {
        ctx.Error("expected a non-empty list of layers");
        continue;
      }
      for (std::size_t i = 0; i < v.size(); ++i) {
        ReadContext::Scope si(ctx, "[" + std::to_string(i) + "]");
        Layer l;
        if (ReadLayer(v[i], l, ctx)) layers.push_back(l);
      }
    } else {
      ctx.Error("unknown key (expected duration, sampleRate, peak, seed, layers)");
    }
  }
  if (duration < 0) ctx.Error("missing \"duration\"");
  if (!recipe.contains("layers")) ctx.Error("missing \"layers\"");
  // Everything below relies on values that passed their range checks, such as a positive duration,
  // sample rate and frequency.
  if (!ctx.ok()) return nullptr;

  const int sampleRate = static_cast<int>(rate);
  const std::size_t frames = static_cast<std::size_t>(std::llround(duration * sampleRate));
  std::vector<float> out(frames, 0.0f);
  std::uint32_t noise = static_cast<std::uint32_t>(seed) * 2654435761u + 0x9E3779B9u;
  // The shift-and-xor generator maps 0 to 0, so a zero state would never leave it and the noise
  // would be a constant -1.
  if (noise == 0) noise = 1;
  constexpr double kTwoPi = 6.283185307179586;
  for (const Layer& l : layers) {
    // A layer that starts after the clip's end gets length 0 here and renders nothing.
    const double d = l.duration >= 0 ? l.duration : std::max(0.0, duration - l.start);
    const std::size_t first = static_cast<std::size_t>(std::llround(l.start * sampleRate));
    const std::size_t count = static_cast<std::size_t>(std::llround(d * sampleRate));
    const double f1 = l.frequencyEnd > 0 ? l.frequencyEnd : l.frequency;
    double phase = 0, filtered = 0;
    // Share of the new sample taken in at each step. A 2000 Hz cut-off at 44100 Hz gives about
    // 0.25, and 1 passes the signal through unchanged.
    const double alpha = l.lowpass > 0 ? 1 - std::exp(-kTwoPi * l.lowpass / sampleRate) : 1;
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      const double u = d > 0 ? t / d : 0;
      // Equal times give equal pitch ratios: a sweep from 220 to 55 Hz is at 110 Hz halfway
      // through.
      const double f = l.frequency * std::pow(f1 / l.frequency, u);
      // The phase is accumulated rather than computed as f * t, which would bend the sweep to the
      // wrong pitch. Wrapping it to 0 .. 1 gives the waveforms below one cycle to work on.
      phase += f / sampleRate;
      phase -= std::floor(phase);
      double s = 0;
      switch (l.wave) {
        case Wave::Sine: s = std::sin(kTwoPi * phase); break;
        case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
        case Wave::Saw: s = 2 * phase - 1; break;
        case Wave::Triangle: s = 1 - 4 * std::abs(phase - 0.5); break;
        case Wave::Noise:
          noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
          // Maps the 32-bit state to the range from -1 up to just under 1.
          s = noise / 2147483648.0 - 1;
          break;
      }
      filtered += alpha * (s - filtered);
      // The envelope comes after the filter, so the filter's memory cannot carry sound past the
      // release.
      out[first + i] += static_cast<float>(filtered * l.volume * Envelope(l, t, d));
    }
  }
  float loudest = 0;
  for (float s : out) loudest = std::max(loudest, std::abs(s));
  // Without a peak the mix is only turned down: a loudest sample of 1.4 is scaled by 0.7 to 0.98,
  // while 0.5 stays as it is. A given peak also turns quiet mixes up. Silence is skipped below,
  // since it would divide by zero.
  const float target = peak > 0 ? static_cast<float>(peak) : std::min(loudest, 0.98f);
  if (loudest > 0 && loudest != target) {
    const float k = target / loudest;
    for (float& s : out) s *= k;
  }
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return std::make_shared<AudioClip>(std::move(name), 1, sampleRate, std::move(out));
}

}  // namespace engine
