// Feeds arbitrary bytes to the WAV check. Whatever it accepts lies inside the
// image, holds whole frames of a format it names as played, and its plain
// image (with a little silence after it) is accepted in turn, holding the same
// frames and the silence as integer PCM.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "os/wave_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view image(reinterpret_cast<const char*>(data), size);
  os::WaveCheck check = os::CheckWave(image);
  if (check.error != os::WaveError::kNone) return 0;
  const os::WaveFormat& format = check.format;
  if (format.channels < 1 || format.channels > 2) std::abort();
  if (format.sampleRate < os::kMinWaveRate || format.sampleRate > os::kMaxWaveRate) std::abort();
  if (format.dataSize == 0 || format.dataSize % format.FrameBytes() != 0) std::abort();
  if (format.dataOffset > image.size() || format.dataSize > image.size() - format.dataOffset) {
    std::abort();
  }

  constexpr std::uint64_t kSilentFrames = 3;
  std::string plain = os::PlayableWaveHeader(format, kSilentFrames);
  os::AppendPlayableSamples(format, image.substr(format.dataOffset, format.dataSize), plain);
  os::AppendPlayableSilence(format, kSilentFrames, plain);
  if (plain.size() != 44 + os::PlayableDataSize(format, kSilentFrames)) std::abort();
  os::WaveCheck again = os::CheckWave(plain);
  if (again.error != os::WaveError::kNone) std::abort();
  const os::WaveFormat& played = again.format;
  if (played.encoding != os::WaveEncoding::kPcm || played.channels != format.channels ||
      played.sampleRate != format.sampleRate ||
      played.bitsPerSample != os::PlayableBitsPerSample(format) ||
      played.Frames() != format.Frames() + kSilentFrames || played.dataOffset != 44) {
    std::abort();
  }
  return 0;
}
