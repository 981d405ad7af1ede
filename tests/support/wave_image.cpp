/*
 * Builds WAV images byte by byte. Little-endian encoders feed Chunk and Riff, and FormatBody fills
 * the fmt chunk from the channel count, rate and sample width. ToneWave picks the width and format
 * tag from the encoding and generates sine frames, preceded by optional silence. It wraps fmt and
 * data into one RIFF image.
 */
#include "tests/support/wave_image.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace testsupport {

std::string Le16(std::uint32_t value) {
  // Only the low 16 bits survive: 0x12345 gives the bytes 0x45, 0x23.
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Le32(std::uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

std::string Chunk(std::string_view id, std::string_view body) {
  std::string chunk = std::string(id) + Le32(static_cast<std::uint32_t>(body.size()));
  chunk += body;
  // The pad byte is not counted in the size field: a 3-byte body has size 3 but takes 4 bytes.
  if (body.size() % 2) chunk += '\0';
  return chunk;
}

std::string Riff(std::string_view chunks) {
  // The 4 counts the "WAVE" tag, which lies inside the size.
  return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" +
         std::string(chunks);
}

std::string FormatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                       std::uint32_t bits) {
  // For example, 2 channels of 16 bits give a block align of 4 and, at 44100 Hz, a byte rate of
  // 176400.
  std::uint32_t blockAlign = channels * bits / 8;
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign) +
         Le16(bits);
}

std::string ToneWave(const Tone& tone) {
  constexpr std::uint32_t kTagPcm = 1;
  constexpr std::uint32_t kTagFloat = 3;
  std::uint32_t bits = 16;
  std::uint32_t tag = kTagPcm;
  switch (tone.encoding) {
    case ToneEncoding::kPcm8:
      bits = 8;
      break;
    case ToneEncoding::kPcm16:
      bits = 16;
      break;
    case ToneEncoding::kPcm24:
      bits = 24;
      break;
    case ToneEncoding::kFloat32:
      bits = 32;
      tag = kTagFloat;
      break;
  }
  // Durations are rounded to whole frames: 0.25 s at 44100 Hz gives 11025 silent frames.
  const auto silent = static_cast<std::uint32_t>(std::lround(tone.silenceBefore * tone.rate));
  const auto frames = silent + static_cast<std::uint32_t>(std::lround(tone.seconds * tone.rate));
  std::string data;
  data.reserve(std::size_t{frames} * tone.channels * bits / 8);
  for (std::uint32_t i = 0; i < frames; ++i) {
    double value =
        i < silent ? 0 : tone.amplitude * std::sin(2 * std::numbers::pi * tone.hz * i / tone.rate);
    std::string sample;
    switch (tone.encoding) {
      case ToneEncoding::kPcm8:
        // 8-bit PCM is unsigned around 128: a value of 0.5 gives lround(191.5) = 192.
        sample = std::string(1, static_cast<char>(std::lround(128 + value * 127)));
        break;
      case ToneEncoding::kPcm16:
        // A negative sample wraps through the unsigned cast and Le16 keeps its low half, giving
        // two's complement: -0.5 becomes -16384, bytes 0x00 0xC0.
        sample = Le16(static_cast<std::uint32_t>(std::lround(value * 32767)));
        break;
      case ToneEncoding::kPcm24:
        // The first three little-endian bytes of the 32-bit value form the signed 24-bit sample.
        sample = Le32(static_cast<std::uint32_t>(std::lround(value * 8388607))).substr(0, 3);
        break;
      case ToneEncoding::kFloat32:
        sample = Le32(std::bit_cast<std::uint32_t>(static_cast<float>(value)));
        break;
    }
    // Every channel carries the same sample.
    for (std::uint32_t c = 0; c < tone.channels; ++c) data += sample;
  }
  return Riff(Chunk("fmt ", FormatBody(tag, tone.channels, tone.rate, bits)) + Chunk("data", data));
}

}  // namespace testsupport
