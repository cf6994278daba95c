/*
 * Turns the bytes of a RIFF WAVE file into interleaved float samples. DecodeWav walks the chunk
 * list first, noting the format fields and where the sample data lies, and checks them only after
 * the walk, so the two chunks may come in either order. It then converts sample by sample
 * according to the bit width. Failures go through one helper that fills `error`, if given, and
 * returns null.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), samples_(std::move(samples)) {}

namespace {

// The top byte is cast to unsigned before the shift, since 128 or more shifted by 24 would not fit
// a signed int.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  const unsigned char* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t pos = 12;
  while (pos + 8 <= n) {
    const unsigned char* chunk = b + pos;
    std::size_t size = U32(chunk + 4);
    const std::size_t body = pos + 8;
    if (size > n - body) size = n - body;  // a truncated last chunk is read as far as it goes
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = U16(b + body);
      channels = U16(b + body + 2);
      rate = static_cast<int>(U32(b + body + 4));
      bits = U16(b + body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b + body + 24);  // extensible: the sub-format
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b + body;
      dataSize = size;
    }
    // Chunks are padded to an even length that the size field leaves out: a body at 20 with size 5
    // puts the next header at 26.
    pos = body + size + (size & 1);
  }
  if (!haveFormat) return fail("no fmt chunk");
  if (!data) return fail("no data chunk");
  if (channels < 1 || channels > 2) return fail("unsupported channel count " + std::to_string(channels));
  if (rate < 1000 || rate > 384000) return fail("unsupported sample rate " + std::to_string(rate));
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt)
    return fail("unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)");
  const std::size_t width = static_cast<std::size_t>(bits / 8);
  // Integer division drops an incomplete sample, then an incomplete frame: 11 bytes of 16-bit
  // stereo give 5 samples, cut to 4. The checks above keep both divisors non-zero.
  const std::size_t count = dataSize / width / channels * channels;
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * width;
    float v = 0;
    if (flt) {
      std::uint32_t u = U32(p);
      std::memcpy(&v, &u, 4);
    } else if (bits == 8) {
      v = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<std::int16_t>(U16(p)) / 32768.0f;
    } else if (bits == 24) {
      std::int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the 24-bit sign: 0xFFFFFF becomes 16777215 - 16777216 = -1.
      if (s & 0x800000) s -= 0x1000000;
      v = s / 8388608.0f;
    } else {
      v = static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
    // Float files can hold values outside [-1, 1] or NaN. NaN needs its own test because it fails
    // both comparisons and would pass through.
    samples[i] = std::isnan(v) ? 0 : v < -1 ? -1 : v > 1 ? 1 : v;
  }
  return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

}  // namespace engine
