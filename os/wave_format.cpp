/*
 * Validates a WAVE image held in memory and converts its samples for playback. CheckWave walks the
 * RIFF chunks, reads the first fmt chunk through ReadFormat and records where the first data chunk
 * lies, giving a WaveFormat and an error code. The playable helpers work from that format:
 * PlayableBitsPerSample picks the output width, PlayableWaveHeader writes a plain PCM header sized
 * for the converted samples plus any silence, and the Append functions produce bytes of that
 * width.
 */
#include "os/wave_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace os {
namespace {

// The file header: "RIFF", the size of what follows, "WAVE".
constexpr std::string_view kRiffId = "RIFF";
constexpr std::string_view kWaveId = "WAVE";
constexpr std::size_t kRiffHeaderBytes = 12;
// A chunk: four letters of name, a 32-bit little-endian size, the body, and a
// pad byte after a body of odd size.
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::string_view kFormatId = "fmt ";
constexpr std::string_view kDataId = "data";

// The fmt chunk's fields, as offsets into its body.
constexpr std::size_t kFormatTagAt = 0;
constexpr std::size_t kChannelsAt = 2;
constexpr std::size_t kSampleRateAt = 4;
constexpr std::size_t kBlockAlignAt = 12;
constexpr std::size_t kBitsPerSampleAt = 14;
constexpr std::size_t kPlainFormatBytes = 16;  // the fields above and the byte rate
// WAVE_FORMAT_EXTENSIBLE adds cbSize, valid bits, a channel mask and the
// sub-format GUID, whose first two bytes are the format tag it stands for.
constexpr std::size_t kExtensionSizeAt = 16;
constexpr std::size_t kSubFormatAt = 24;
constexpr std::size_t kExtensibleFormatBytes = 40;
// cbSize must cover valid bits, channel mask and GUID, 2 + 4 + 16 = 22; adding the 18 bytes up to
// cbSize gives 40.
constexpr std::size_t kMinExtensionBytes = 22;
// The rest of the sub-format GUID {0000xxxx-0000-0010-8000-00AA00389B71}.
constexpr std::string_view kSubFormatGuidTail{
    "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14};

// Format tags.
constexpr unsigned kTagPcm = 0x0001;
constexpr unsigned kTagFloat = 0x0003;
constexpr unsigned kTagExtensible = 0xFFFE;

// The plain image's header: RIFF header, a fmt chunk of kPlainFormatBytes,
// the data chunk's header.
constexpr std::size_t kPlainHeaderBytes =
    kRiffHeaderBytes + kChunkHeaderBytes + kPlainFormatBytes + kChunkHeaderBytes;
// The width that every sample other than 8- or 16-bit PCM is converted to.
constexpr unsigned kPlayableWideBits = 32;

std::uint32_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return Le16(bytes, at) | Le16(bytes, at + 2) << 16;
}

std::uint64_t Le64(std::string_view bytes, std::size_t at) {
  return Le32(bytes, at) | std::uint64_t{Le32(bytes, at + 4)} << 32;
}

void PutLe16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutLe32(std::string& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

// Fills format's encoding, channels, rate and sample size from a fmt body.
WaveError ReadFormat(std::string_view body, WaveFormat& format) {
  // A short body is rejected before any field is read, since the Le readers do no bounds checks.
  if (body.size() < kPlainFormatBytes) return WaveError::kBadFormat;
  unsigned tag = Le16(body, kFormatTagAt);
  // An extensible format is judged by its sub-format: only a GUID with the standard tail is
  // accepted, and the GUID's first two bytes replace the tag.
  if (tag == kTagExtensible) {
    if (body.size() < kExtensibleFormatBytes || Le16(body, kExtensionSizeAt) < kMinExtensionBytes) {
      return WaveError::kBadFormat;
    }
    if (body.substr(kSubFormatAt + 2, kSubFormatGuidTail.size()) != kSubFormatGuidTail) {
      return WaveError::kUnsupportedFormat;
    }
    tag = Le16(body, kSubFormatAt);
  }
  format.channels = Le16(body, kChannelsAt);
  format.sampleRate = Le32(body, kSampleRateAt);
  format.bitsPerSample = Le16(body, kBitsPerSampleAt);
  // The zero checks come before the encoding checks, so a zero field gives kBadFormat even under
  // an unknown tag.
  if (format.channels == 0 || format.sampleRate == 0 || format.bitsPerSample == 0) {
    return WaveError::kBadFormat;
  }
  if (tag == kTagPcm) {
    format.encoding = WaveEncoding::kPcm;
    unsigned bits = format.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return WaveError::kUnsupportedFormat;
  } else if (tag == kTagFloat) {
    format.encoding = WaveEncoding::kFloat;
    if (format.bitsPerSample != 32 && format.bitsPerSample != 64) {
      return WaveError::kUnsupportedFormat;
    }
  } else {
    return WaveError::kUnsupportedFormat;
  }
  // A block align that disagrees with FrameBytes() counts as a malformed header, and it is checked
  // before the channel and rate limits, which only make the format unsupported.
  if (Le16(body, kBlockAlignAt) != format.FrameBytes()) return WaveError::kBadFormat;
  if (format.channels > 2 || format.sampleRate < kMinWaveRate || format.sampleRate > kMaxWaveRate) {
    return WaveError::kUnsupportedFormat;
  }
  return WaveError::kNone;
}

// NaN becomes silence; any other value is clamped to [-1, 1] and scaled, so 0.5 gives 1073741824
// and -1.0 gives -2147483647.
std::int32_t FloatToInt32(double sample) {
  if (std::isnan(sample)) return 0;
  constexpr double kFullScale = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(std::clamp(sample, -1.0, 1.0) * kFullScale));
}

}  // namespace

std::chrono::milliseconds WaveFormat::Duration() const {
  if (sampleRate == 0 || FrameBytes() == 0) return std::chrono::milliseconds(0);
  // Rounds up to whole milliseconds: one frame at 44100 Hz is (1000 + 44099) / 44100 = 1 ms, not
  // 0.
  return std::chrono::milliseconds((Frames() * 1000 + sampleRate - 1) / sampleRate);
}

WaveCheck CheckWave(std::string_view image) {
  WaveCheck check;
  if (image.size() > kMaxWaveBytes) {
    check.error = WaveError::kTooLarge;
    return check;
  }
  // The RIFF size field between the two ids is not read; the chunks are walked up to the image's
  // own end.
  if (image.size() < kRiffHeaderBytes || image.substr(0, 4) != kRiffId ||
      image.substr(8, 4) != kWaveId) {
    check.error = WaveError::kNotWave;
    return check;
  }
  WaveFormat& format = check.format;
  bool haveFormat = false;
  bool haveData = false;
  std::size_t dataBytes = 0;
  std::size_t at = kRiffHeaderBytes;
  // The loop stops once both fmt and data have been seen, so later chunks go unchecked; only the
  // first chunk of each kind is used.
  for (int chunks = 0; !(haveFormat && haveData) && at < image.size(); ++chunks) {
    if (chunks == kMaxWaveChunks) {
      check.error = WaveError::kTooManyChunks;
      return check;
    }
    if (image.size() - at < kChunkHeaderBytes) {
      check.error = WaveError::kTruncated;
      return check;
    }
    std::string_view id = image.substr(at, 4);
    std::uint64_t size = Le32(image, at + 4);
    std::size_t body = at + kChunkHeaderBytes;
    // body is at most image.size() here, so the subtraction cannot wrap; a body that runs past the
    // end gives kDataBeyondEnd for data and kTruncated for any other chunk.
    if (size > image.size() - body) {
      check.error = id == kDataId ? WaveError::kDataBeyondEnd : WaveError::kTruncated;
      return check;
    }
    if (id == kFormatId && !haveFormat) {
      check.error = ReadFormat(image.substr(body, size), format);
      if (check.error != WaveError::kNone) return check;
      haveFormat = true;
    } else if (id == kDataId && !haveData) {
      format.dataOffset = body;
      dataBytes = size;
      haveData = true;
    }
    // The pad byte of the last chunk is often missing.
    at = body + size + (size & 1);
  }
  if (!haveFormat) {
    check.error = WaveError::kNoFormat;
    return check;
  }
  // A trailing partial frame is dropped: 1003 bytes of 4-byte frames keep 1000, and less than one
  // frame leaves 0, which gives kNoData.
  format.dataSize = dataBytes - dataBytes % format.FrameBytes();
  check.error = haveData && format.dataSize > 0 ? WaveError::kNone : WaveError::kNoData;
  return check;
}

unsigned PlayableBitsPerSample(const WaveFormat& format) {
  // Only 8- and 16-bit PCM keep their width; every other format is played as 32-bit PCM.
  bool kept = format.encoding == WaveEncoding::kPcm &&
              (format.bitsPerSample == 8 || format.bitsPerSample == 16);
  return kept ? format.bitsPerSample : kPlayableWideBits;
}

std::size_t PlayableDataSize(const WaveFormat& format, std::uint64_t silentFrames) {
  // For example, 24-bit stereo with 1000 frames plus 100 silent gives 1100 * 2 * 4 = 8800 bytes.
  return (format.Frames() + silentFrames) * format.channels * (PlayableBitsPerSample(format) / 8);
}

std::string PlayableWaveHeader(const WaveFormat& format, std::uint64_t silentFrames) {
  const unsigned bits = PlayableBitsPerSample(format);
  const std::uint32_t frameBytes = format.channels * (bits / 8);
  const auto dataSize = static_cast<std::uint32_t>(PlayableDataSize(format, silentFrames));
  std::string header;
  // The header is 12 + 8 + 16 + 8 = 44 bytes, and the RIFF size counts everything after its first
  // 8: 36 + dataSize.
  header.reserve(kPlainHeaderBytes);
  header += kRiffId;
  PutLe32(header, static_cast<std::uint32_t>(kPlainHeaderBytes - kChunkHeaderBytes) + dataSize);
  header += kWaveId;
  header += kFormatId;
  PutLe32(header, kPlainFormatBytes);
  // The tag is always PCM, because AppendPlayableSamples turns float input into integer samples.
  PutLe16(header, kTagPcm);
  PutLe16(header, format.channels);
  PutLe32(header, format.sampleRate);
  PutLe32(header, format.sampleRate * frameBytes);  // byte rate
  PutLe16(header, frameBytes);                      // block align
  PutLe16(header, bits);
  header += kDataId;
  PutLe32(header, dataSize);
  return header;
}

void AppendPlayableSamples(const WaveFormat& format, std::string_view samples, std::string& out) {
  const std::size_t sampleBytes = format.bitsPerSample / 8;
  // 8-, 16- and 32-bit PCM already have the playable width and are copied unchanged.
  if (PlayableBitsPerSample(format) == format.bitsPerSample &&
      format.encoding == WaveEncoding::kPcm) {
    out += samples;
    return;
  }
  out.reserve(out.size() + samples.size() / sampleBytes * 4);
  for (std::size_t at = 0; at + sampleBytes <= samples.size(); at += sampleBytes) {
    std::uint32_t value = 0;
    // Only 24-bit PCM reaches this branch; its low byte stays zero, so 0x7FFFFF becomes
    // 0x7FFFFF00.
    if (format.encoding == WaveEncoding::kPcm) {
      // 24-bit: the three bytes become the top of a 32-bit sample.
      value = static_cast<std::uint32_t>(static_cast<unsigned char>(samples[at])) << 8 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(samples[at + 1])) << 16 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(samples[at + 2])) << 24;
    } else if (format.bitsPerSample == 32) {
      value = static_cast<std::uint32_t>(FloatToInt32(std::bit_cast<float>(Le32(samples, at))));
    } else {
      value = static_cast<std::uint32_t>(FloatToInt32(std::bit_cast<double>(Le64(samples, at))));
    }
    PutLe32(out, value);
  }
}

void AppendPlayableSilence(const WaveFormat& format, std::uint64_t frames, std::string& out) {
  const unsigned bits = PlayableBitsPerSample(format);
  // 8-bit samples are unsigned, centred on 128.
  out.append(frames * format.channels * (bits / 8), bits == 8 ? '\x80' : '\0');
}

}  // namespace os
