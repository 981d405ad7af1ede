/*
 * Tests ParseChunkSize on single chunk-size lines: hex digits with trailing blanks or tabs give
 * kData and their value, values of 0x80000000 or more give kTooLarge, and every other line gives
 * kEnd with size 0.
 */
#include "net/http_response.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// "1a" is 26 and "7fffffff" is the largest size accepted; "0", an empty line, an extension, a sign
// or a "0x" prefix all give kEnd, so a zero chunk and a line that is no number end the body alike.
TEST(ChunkSize, BlanksAfterTheDigitsAreIgnoredButNotBefore) {
  using Kind = ChunkSize::Kind;
  struct Case {
    const char* line;
    Kind kind;
    std::int32_t size;
  } cases[] = {
      {"5", Kind::kData, 5},
      {"1a", Kind::kData, 26},
      {"7fffffff", Kind::kData, 0x7FFFFFFF},
      {"5 ", Kind::kData, 5},
      {"5\t", Kind::kData, 5},
      {"5 \t ", Kind::kData, 5},
      {" 5", Kind::kEnd, 0},  // a blank before the digits makes no number
      {"\t5", Kind::kEnd, 0},
      {" 5 ", Kind::kEnd, 0},
      {"0", Kind::kEnd, 0},
      {"", Kind::kEnd, 0},
      {" ", Kind::kEnd, 0},
      {"5;ext=1", Kind::kEnd, 0},
      {"5 ;ext=1", Kind::kEnd, 0},
      {"-2", Kind::kEnd, 0},
      {"0x5", Kind::kEnd, 0},
      {"80000000", Kind::kTooLarge, 0},
      {"80000000 ", Kind::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    ChunkSize parsed = ParseChunkSize(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << "'" << c.line << "'";
    EXPECT_EQ(parsed.size, c.size) << "'" << c.line << "'";
  }
}

}  // namespace
}  // namespace net
