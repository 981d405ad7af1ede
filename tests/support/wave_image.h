#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// WAV images built byte by byte for tests, independent of the player's own
// header writer: chunks, a fmt body, and sine tones to play.
namespace testsupport {

std::string Le16(std::uint32_t value);
std::string Le32(std::uint32_t value);

// "id", the body's size, the body, and a pad byte when the size is odd.
std::string Chunk(std::string_view id, std::string_view body);
// "RIFF", the size of what follows, "WAVE", the chunks.
std::string Riff(std::string_view chunks);
// The 16 bytes of a fmt chunk, with the block align and byte rate that follow
// from the rest.
std::string FormatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                       std::uint32_t bits);

enum class ToneEncoding { kPcm8, kPcm16, kPcm24, kFloat32 };

struct Tone {
  double seconds = 0.5;
  double hz = 880;
  double amplitude = 0.5;  // of full scale
  std::uint32_t channels = 1;
  std::uint32_t rate = 44100;
  ToneEncoding encoding = ToneEncoding::kPcm16;
  double silenceBefore = 0;  // seconds of silence before the tone
};

// A whole WAV image of the tone: fmt, then data.
std::string ToneWave(const Tone& tone);

// An image as the player's WaveData takes it.
inline std::span<const std::byte> AsBytes(const std::string& image) {
  return std::as_bytes(std::span(image.data(), image.size()));
}

}  // namespace testsupport
