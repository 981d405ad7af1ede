/*
 * Tests check CheckWave, which validates a RIFF WAVE image in memory and reports either a
 * WaveError or a WaveFormat. The format gives the encoding, channels, rate, bits and where the
 * whole-frame sample bytes lie. Other tests check the functions that turn an accepted image into
 * plain integer PCM under a 44-byte header. Images are assembled from the testsupport helpers
 * Riff, Chunk, FormatBody, Le16 and Le32, so each case spells out its layout. PlayableWaveHeader,
 * AppendPlayableSamples and AppendPlayableSilence are called in that order, each appending to one
 * string.
 */
#include "os/wave_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/wave_image.h"

namespace os {
namespace {

using testsupport::Chunk;
using testsupport::FormatBody;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Riff;

// Format tags as stored in a fmt chunk: 1 integer PCM, 2 ADPCM, 3 IEEE float, 0xFFFE extensible.
constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kAdpcm = 2;
constexpr std::uint32_t kFloat = 3;
constexpr std::uint32_t kExtensible = 0xFFFE;

// A fmt body of WAVE_FORMAT_EXTENSIBLE standing for tag, with guidTail as
// the sub-format GUID after its first two bytes.
std::string ExtensibleBody(
    std::uint32_t tag, std::uint32_t channels, std::uint32_t bits,
    std::string guidTail = std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14)) {
  std::string body = FormatBody(kExtensible, channels, 44100, bits);
  // After the 16-byte base come cbSize 22, the valid bits, a channel mask (3 for stereo, 4
  // otherwise) and the sub-format GUID, whose first two bytes carry the real tag. The fmt chunk is
  // then 8 + 40 bytes, so with the 12-byte RIFF header and the 8-byte data header the samples
  // start at 68.
  body += Le16(22) + Le16(bits) + Le32(channels == 2 ? 3 : 4) + Le16(tag) + guidTail;
  return body;
}

std::string Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
  return Chunk("fmt ", FormatBody(tag, channels, rate, bits));
}

// 16-bit mono PCM at 44100 Hz. With kData's 100 sample bytes, the samples start at 12 + 24 + 8 =
// 44.
const std::string kMonoFmt = Fmt(kPcm, 1, 44100, 16);
const std::string kSamples(100, '\x11');
const std::string kData = Chunk("data", kSamples);

// A chunk header declaring size, with no body after it.
std::string Declared(std::string_view id, std::uint32_t size) {
  return std::string(id) + Le32(size);
}

struct Case {
  std::string name;
  std::string image;
  WaveError error;
  // When error is kNone:
  WaveEncoding encoding = WaveEncoding::kPcm;
  unsigned channels = 0;
  std::uint32_t rate = 0;
  unsigned bits = 0;
  // Offset of the first sample byte and the count of whole-frame bytes. For example, 102 bytes of
  // 16-bit stereo give 100, because a frame is 4 bytes.
  std::size_t dataOffset = 0;
  std::size_t dataSize = 0;
};

std::vector<Case> Cases() {
  // Chunks of 10 bytes each. 62 of them plus fmt and data make 64 chunks and are accepted, while
  // 64 of them before fmt are refused with kTooManyChunks.
  std::string junk64;
  for (int i = 0; i < 64; ++i) junk64 += Chunk("junk", "ab");
  std::string junk62;
  for (int i = 0; i < 62; ++i) junk62 += Chunk("junk", "ab");
  std::string riffSizeWrong = Riff(kMonoFmt + kData);
  // Bytes 4 to 7 hold the RIFF size. The case expects 0xFFFFFFFF there to be ignored and the
  // chunks walked to the image's real end.
  riffSizeWrong.replace(4, 4, Le32(0xFFFFFFFF));
  // Expected offsets follow from chunk sizes. Data comes at 12 + 8 = 20 when it is first, and at
  // 56 behind a 3-byte LIST chunk padded to 4 (12 + 12 + 24 + 8). The 100 sample bytes shrink to
  // 96 whenever a frame is 6 or 8 bytes.
  return {
      {"pcm16 mono", Riff(kMonoFmt + kData), WaveError::kNone, WaveEncoding::kPcm, 1, 44100, 16, 44,
       100},
      {"pcm16 stereo, a partial last frame left out",
       Riff(Fmt(kPcm, 2, 48000, 16) + Chunk("data", std::string(102, '\x22'))), WaveError::kNone,
       WaveEncoding::kPcm, 2, 48000, 16, 44, 100},
      {"float32 stereo", Riff(Fmt(kFloat, 2, 22050, 32) + kData), WaveError::kNone,
       WaveEncoding::kFloat, 2, 22050, 32, 44, 96},
      {"float64 mono", Riff(Fmt(kFloat, 1, 8000, 64) + kData), WaveError::kNone,
       WaveEncoding::kFloat, 1, 8000, 64, 44, 96},
      {"pcm8, odd data with its pad byte", Riff(Fmt(kPcm, 1, 8000, 8) + Chunk("data", "1234567")),
       WaveError::kNone, WaveEncoding::kPcm, 1, 8000, 8, 44, 7},
      {"pcm8, odd data without the pad byte at the end",
       Riff(Fmt(kPcm, 1, 8000, 8) + Declared("data", 7) + "1234567"), WaveError::kNone,
       WaveEncoding::kPcm, 1, 8000, 8, 44, 7},
      {"pcm24 stereo", Riff(Fmt(kPcm, 2, 96000, 24) + kData), WaveError::kNone, WaveEncoding::kPcm,
       2, 96000, 24, 44, 96},
      {"extensible pcm24", Riff(Chunk("fmt ", ExtensibleBody(kPcm, 2, 24)) + kData),
       WaveError::kNone, WaveEncoding::kPcm, 2, 44100, 24, 68, 96},
      {"extensible float", Riff(Chunk("fmt ", ExtensibleBody(kFloat, 1, 32)) + kData),
       WaveError::kNone, WaveEncoding::kFloat, 1, 44100, 32, 68, 100},
      {"odd chunk padded before fmt and data", Riff(Chunk("LIST", "abc") + kMonoFmt + kData),
       WaveError::kNone, WaveEncoding::kPcm, 1, 44100, 16, 56, 100},
      {"data before fmt, other chunks after", Riff(kData + kMonoFmt + Chunk("id3 ", "x")),
       WaveError::kNone, WaveEncoding::kPcm, 1, 44100, 16, 20, 100},
      {"the first fmt and data count", Riff(kMonoFmt + kData + Fmt(kPcm, 2, 8000, 8) + kData),
       WaveError::kNone, WaveEncoding::kPcm, 1, 44100, 16, 44, 100},
      {"a wrong RIFF size is not used", riffSizeWrong, WaveError::kNone, WaveEncoding::kPcm, 1,
       44100, 16, 44, 100},
      {"trailing bytes after the data", Riff(kMonoFmt + kData) + "tail", WaveError::kNone,
       WaveEncoding::kPcm, 1, 44100, 16, 44, 100},
      {"62 other chunks, then fmt and data", Riff(junk62 + kMonoFmt + kData), WaveError::kNone,
       WaveEncoding::kPcm, 1, 44100, 16, 12 + 62 * 10 + 24 + 8, 100},

      {"empty", "", WaveError::kNotWave},
      {"shorter than the RIFF header", std::string("RIFF\x04\0\0\0WAV", 11), WaveError::kNotWave},
      {"text", "Hello, this is not a sound at all.", WaveError::kNotWave},
      {"big-endian RIFX", "RIFX" + Riff(kMonoFmt + kData).substr(4), WaveError::kNotWave},
      {"RIFF of another form", "RIFF" + Le32(4) + "AVI " + kMonoFmt, WaveError::kNotWave},
      {"header cut in a chunk header", Riff("fmt \x10"), WaveError::kTruncated},
      {"header cut in the fmt body", Riff(Declared("fmt ", 16) + std::string("\x01\0\x01\0", 4)),
       WaveError::kTruncated},
      {"fmt declares 4 GiB", Riff(Declared("fmt ", 0xFFFFFFFF) + kMonoFmt + kData),
       WaveError::kTruncated},
      {"a chunk before data declares more than the file",
       Riff(kMonoFmt + Declared("LIST", 0xFFFFFFF0) + kData), WaveError::kTruncated},
      {"data size beyond the file", Riff(kMonoFmt + Declared("data", 200) + kSamples),
       WaveError::kDataBeyondEnd},
      {"data declares 4 GiB", Riff(kMonoFmt + Declared("data", 0xFFFFFFFF) + kSamples),
       WaveError::kDataBeyondEnd},
      {"no data chunk", Riff(kMonoFmt + Chunk("LIST", "info")), WaveError::kNoData},
      {"empty data chunk", Riff(kMonoFmt + Chunk("data", "")), WaveError::kNoData},
      {"data without a whole frame", Riff(kMonoFmt + Chunk("data", "x")), WaveError::kNoData},
      {"no fmt chunk", Riff(kData), WaveError::kNoFormat},
      {"64 other chunks first", Riff(junk64 + kMonoFmt + kData), WaveError::kTooManyChunks},
      {"fmt of 14 bytes", Riff(Chunk("fmt ", FormatBody(kPcm, 1, 44100, 16).substr(0, 14)) + kData),
       WaveError::kBadFormat},
      {"block align that contradicts the sample size",
       Riff(Chunk("fmt ", FormatBody(kPcm, 2, 44100, 16).replace(12, 2, Le16(2))) + kData),
       WaveError::kBadFormat},
      {"no channels", Riff(Fmt(kPcm, 0, 44100, 16) + kData), WaveError::kBadFormat},
      {"rate 0", Riff(Fmt(kPcm, 1, 0, 16) + kData), WaveError::kBadFormat},
      {"extensible fmt of 16 bytes", Riff(Fmt(kExtensible, 1, 44100, 16) + kData),
       WaveError::kBadFormat},
      {"ADPCM", Riff(Fmt(kAdpcm, 1, 44100, 4) + kData), WaveError::kUnsupportedFormat},
      {"six channels", Riff(Fmt(kPcm, 6, 44100, 16) + kData), WaveError::kUnsupportedFormat},
      {"12-bit pcm",
       Riff(Chunk("fmt ", FormatBody(kPcm, 1, 44100, 12).replace(12, 2, Le16(2))) + kData),
       WaveError::kUnsupportedFormat},
      {"16-bit float", Riff(Fmt(kFloat, 1, 44100, 16) + kData), WaveError::kUnsupportedFormat},
      {"rate below 1000", Riff(Fmt(kPcm, 1, 999, 16) + kData), WaveError::kUnsupportedFormat},
      {"rate above 384000", Riff(Fmt(kPcm, 1, 384001, 16) + kData), WaveError::kUnsupportedFormat},
      {"extensible of an unknown sub-format",
       Riff(Chunk("fmt ", ExtensibleBody(kPcm, 1, 16, std::string(14, 'x'))) + kData),
       WaveError::kUnsupportedFormat},
  };
}

TEST(WaveFormat, ChecksImagesAndFindsTheirFormat) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WaveCheck check = CheckWave(c.image);
    EXPECT_EQ(check.error, c.error);
    // Fields are compared only when both sides report no error, so a wrong error code fails once
    // rather than with a cascade of field mismatches.
    if (c.error != WaveError::kNone || check.error != WaveError::kNone) continue;
    EXPECT_EQ(check.format.encoding, c.encoding);
    EXPECT_EQ(check.format.channels, c.channels);
    EXPECT_EQ(check.format.sampleRate, c.rate);
    EXPECT_EQ(check.format.bitsPerSample, c.bits);
    EXPECT_EQ(check.format.dataOffset, c.dataOffset);
    EXPECT_EQ(check.format.dataSize, c.dataSize);
    // An accepted format must lie inside the image, even for odd-sized data with no pad byte after
    // it.
    EXPECT_LE(check.format.dataOffset + check.format.dataSize, c.image.size());
  }
}

TEST(WaveFormat, RefusesAnImageOverTheCapWhateverItHolds) {
  // 44 bytes of header, then samples to the cap.
  std::string image =
      Riff(kMonoFmt + Declared("data", static_cast<std::uint32_t>(kMaxWaveBytes - 44)));
  // Zero samples fill the image to exactly kMaxWaveBytes, matching the declared data size.
  image.resize(kMaxWaveBytes, '\0');
  EXPECT_EQ(CheckWave(image).error, WaveError::kNone);
  // One byte past the cap is refused with kTooLarge, although that byte lies after the data.
  image += '\0';
  EXPECT_EQ(CheckWave(image).error, WaveError::kTooLarge);
}

TEST(WaveFormat, DurationIsFramesOverRateRoundedUp) {
  WaveFormat format;
  format.channels = 2;
  format.bitsPerSample = 16;
  format.sampleRate = 44100;
  // 44100 frames of 4 bytes at 44100 Hz last 1000 ms. One frame rounds up to 1, and 44101 frames
  // to 1001, as the ceiling of frames * 1000 / rate.
  format.dataSize = 44100 * 4;
  EXPECT_EQ(format.Duration().count(), 1000);
  format.dataSize = 4;
  EXPECT_EQ(format.Duration().count(), 1);
  format.dataSize = 44101 * 4;
  EXPECT_EQ(format.Duration().count(), 1001);
}

// The plain image of a sound, from an image CheckWave accepted.
std::string Playable(const std::string& image) {
  // Builds the plain image in the needed order: the header from the format first, then the data
  // span CheckWave found, converted and appended.
  WaveCheck check = CheckWave(image);
  EXPECT_EQ(check.error, WaveError::kNone);
  std::string plain = PlayableWaveHeader(check.format);
  AppendPlayableSamples(
      check.format, std::string_view(image).substr(check.format.dataOffset, check.format.dataSize),
      plain);
  // 44 is the plain header; the rest must match PlayableDataSize.
  EXPECT_EQ(plain.size(), 44 + PlayableDataSize(check.format));
  return plain;
}

// The IEEE bit pattern of value in little-endian order, as float samples are stored.
std::string Float32(float value) { return Le32(std::bit_cast<std::uint32_t>(value)); }

std::string Float64(double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  // Low 32 bits first, so all eight bytes are little-endian.
  return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

TEST(WaveFormat, PlainImagesHoldIntegerPcmOfEightSixteenOrThirtyTwoBits) {
  struct Conversion {
    std::string name;
    std::string image;
    std::string plain;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The expected images show the mapping. 24-bit samples move into the top three bytes of 32, so
  // 01 02 03 becomes 00 01 02 03. Float scales to plus or minus 0x7FFFFFFF with clipping: -1.0 and
  // -inf give 0x80000001, 2.0 gives 0x7FFFFFFF, NaN gives 0, 0.5 gives 0x40000000 and -0.5 gives
  // 0xC0000000. Odd 8-bit data loses its pad byte, and the plain data chunk declares just 3 bytes.
  const std::vector<Conversion> conversions = {
      {"pcm16 stays, from behind a padded chunk",
       Riff(Chunk("LIST", "abc") + Fmt(kPcm, 2, 44100, 16) + Chunk("data", "\x01\x02\x03\x04")),
       Riff(Fmt(kPcm, 2, 44100, 16) + Chunk("data", "\x01\x02\x03\x04"))},
      {"pcm8 stays, without a pad byte",
       Riff(Fmt(kPcm, 1, 8000, 8) + Chunk("data", "\x80\x81\x82")),
       Riff(Fmt(kPcm, 1, 8000, 8) + Declared("data", 3) + "\x80\x81\x82")},
      {"pcm24 becomes the top of 32 bits",
       Riff(Fmt(kPcm, 1, 48000, 24) + Chunk("data", "\x01\x02\x03\xFD\xFE\xFF")),
       Riff(Fmt(kPcm, 1, 48000, 32) +
            Chunk("data", std::string("\x00\x01\x02\x03\x00\xFD\xFE\xFF", 8)))},
      {"pcm32 stays", Riff(Fmt(kPcm, 1, 48000, 32) + Chunk("data", "\x01\x02\x03\x04")),
       Riff(Fmt(kPcm, 1, 48000, 32) + Chunk("data", "\x01\x02\x03\x04"))},
      {"float32 full scale, clipped, and NaN as silence",
       Riff(Fmt(kFloat, 2, 44100, 32) +
            Chunk("data", Float32(1.0F) + Float32(-1.0F) + Float32(0.5F) + Float32(2.0F) +
                              Float32(-inf) + Float32(nan))),
       Riff(Fmt(kPcm, 2, 44100, 32) +
            Chunk("data", Le32(0x7FFFFFFF) + Le32(0x80000001) + Le32(0x40000000) +
                              Le32(0x7FFFFFFF) + Le32(0x80000001) + Le32(0)))},
      {"float64", Riff(Chunk("fmt ", ExtensibleBody(kFloat, 1, 64)) + Chunk("data", Float64(-0.5))),
       Riff(Fmt(kPcm, 1, 44100, 32) + Chunk("data", Le32(0xC0000000)))},
  };
  for (const Conversion& c : conversions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Playable(c.image), c.plain);
  }
}

TEST(WaveFormat, SilenceAfterTheSamplesIsTheMiddleOfTheirRange) {
  struct Silence {
    std::string image;
    std::string plain;
  };
  // Silence is 0x80 for unsigned 8-bit samples and zero for signed 16- and 32-bit ones. Three
  // frames follow, so 3 bytes for 8-bit mono and 12 bytes each for 16-bit stereo and for float
  // turned into 32-bit mono.
  const std::vector<Silence> cases = {
      {Riff(Fmt(kPcm, 1, 8000, 8) + Chunk("data", "\x01")),
       Riff(Fmt(kPcm, 1, 8000, 8) + Chunk("data", "\x01\x80\x80\x80"))},
      {Riff(Fmt(kPcm, 2, 8000, 16) + Chunk("data", "\x01\x02\x03\x04")),
       Riff(Fmt(kPcm, 2, 8000, 16) + Chunk("data", "\x01\x02\x03\x04" + std::string(12, '\0')))},
      {Riff(Fmt(kFloat, 1, 8000, 32) + Chunk("data", Float32(1.0F))),
       Riff(Fmt(kPcm, 1, 8000, 32) + Chunk("data", Le32(0x7FFFFFFF) + std::string(12, '\0')))},
  };
  for (const Silence& c : cases) {
    WaveCheck check = CheckWave(c.image);
    ASSERT_EQ(check.error, WaveError::kNone);
    // The 3 tells the header how many silence frames will follow, so its sizes cover the samples
    // and the silence together.
    std::string plain = PlayableWaveHeader(check.format, 3);
    AppendPlayableSamples(
        check.format,
        std::string_view(c.image).substr(check.format.dataOffset, check.format.dataSize), plain);
    AppendPlayableSilence(check.format, 3, plain);
    EXPECT_EQ(plain, c.plain);
  }
}

}  // namespace
}  // namespace os
