#include "net/line_buffer.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(LineBuffer, NothingAppendedToAnEmptyBufferIsNothing) {
  // An empty buffer has no storage: appending no bytes must not copy from or
  // to a null pointer (UBSan stops the test there).
  LineBuffer buffer;
  buffer.Append("", 0);
  EXPECT_TRUE(buffer.Empty());
  std::string line = "untouched";
  std::size_t taken = 0;
  EXPECT_EQ(buffer.TakeLine(1024, line, taken), LineBuffer::LineResult::kNeedMore);
  buffer.Append("ab\r\n", 4);
  buffer.Append(nullptr, 0);
  EXPECT_EQ(buffer.TakeLine(1024, line, taken), LineBuffer::LineResult::kLine);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(taken, 4u);
}

}  // namespace
}  // namespace net
