#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// RIFF/WAVE images as the sound player takes them: which ones it plays, and
// the plain form in which Qt 6.4's decoder plays each of them. Qt's own reader
// takes only integer PCM, misreads a chunk of odd size, reads 24-bit samples
// past what it has, and trusts the declared data size so far that a file cut
// short leaves its loader waiting for ever; the player therefore hands Qt only
// images this file made. Pure functions over bytes; the player reads and writes.
namespace os {

// Qt decodes a whole sound into memory before it plays it: a larger image is
// refused, whatever it declares.
inline constexpr std::size_t kMaxWaveBytes = std::size_t{64} << 20;

// Chunks looked at for "fmt " and "data" before the image counts as damaged;
// real files hold a handful (fmt, fact, LIST, bext, data ...).
inline constexpr int kMaxWaveChunks = 64;

// Sample rates played: below, nothing audible; above, PulseAudio's limit.
inline constexpr std::uint32_t kMinWaveRate = 1000;
inline constexpr std::uint32_t kMaxWaveRate = 384000;

enum class WaveError {
  kNone,
  kNotWave,            // no "RIFF" size "WAVE" at the start (an empty or short image too)
  kTooLarge,           // more than kMaxWaveBytes
  kTruncated,          // a chunk's header or body runs past the end of the image
  kTooManyChunks,      // fmt and data not both among the first kMaxWaveChunks chunks
  kNoFormat,           // no "fmt " chunk
  kBadFormat,          // a fmt chunk too short, or with fields that contradict each other
  kUnsupportedFormat,  // compressed, more than two channels, or a sample size or rate not played
  kNoData,             // no "data" chunk, or one without a whole frame
  kDataBeyondEnd,      // the data chunk declares more bytes than the image holds
};

enum class WaveEncoding { kPcm, kFloat };

struct WaveFormat {
  WaveEncoding encoding = WaveEncoding::kPcm;
  unsigned channels = 0;         // 1 or 2
  std::uint32_t sampleRate = 0;  // frames a second
  unsigned bitsPerSample = 0;    // PCM: 8 (unsigned), 16, 24, 32; float: 32, 64
  std::size_t dataOffset = 0;    // where the first sample is in the image
  std::size_t dataSize = 0;      // whole frames only: a partial last frame is left out

  std::size_t FrameBytes() const { return std::size_t{channels} * bitsPerSample / 8; }
  std::uint64_t Frames() const { return dataSize / FrameBytes(); }
  // How long one pass plays, rounded up to the millisecond.
  std::chrono::milliseconds Duration() const;
};

struct WaveCheck {
  WaveError error = WaveError::kNotWave;
  WaveFormat format;  // when error is kNone
};

// Whether image is a WAV the player plays, and its format. Chunks are read
// in order from the start, each padded to an even size; every declared size
// must fit in the image, except the RIFF size, which writers often get wrong
// and is not used. The first fmt and data chunks count, in either order;
// WAVE_FORMAT_EXTENSIBLE counts as the PCM or float format it names.
WaveCheck CheckWave(std::string_view image);

// The plain image of a sound of format: a 44-byte header (RIFF, a 16-byte
// fmt chunk of integer PCM, data), the samples, and silentFrames frames of
// silence. 8 and 16-bit samples stay as they are; 24-bit, 32-bit and float
// samples become 32-bit integers.
unsigned PlayableBitsPerSample(const WaveFormat& format);
std::size_t PlayableDataSize(const WaveFormat& format, std::uint64_t silentFrames = 0);
std::string PlayableWaveHeader(const WaveFormat& format, std::uint64_t silentFrames = 0);
// Appends samples, whole samples of format in the image's encoding, to out as
// the plain image holds them.
void AppendPlayableSamples(const WaveFormat& format, std::string_view samples, std::string& out);
// Appends frames of silence as the plain image holds them.
void AppendPlayableSilence(const WaveFormat& format, std::uint64_t frames, std::string& out);

}  // namespace os
