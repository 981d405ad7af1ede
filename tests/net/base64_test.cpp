/*
 * Tests the Base64 encoder and decoder. It checks round trips of the standard vectors and of every
 * byte value, and that any character outside the standard alphabet is refused with the "Invalid
 * Character" parser error. It also covers decoding of short or unpadded texts, the size limits
 * kMaxBase64EncodeInput and kMaxCodecText, and that both calls let queued Qt events run before
 * they return. ParserErrorOf turns a decode into the text of the error it throws, so each refusal
 * is compared as a plain string.
 */
#include "net/base64.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "net/message_parser_error.h"

namespace net {
namespace {

// Every byte value, so no sign or table slip hides behind ASCII-only vectors.
std::string AllBytes(std::size_t count, int first = 0) {
  // The bytes count up from first and wrap at 256: first 252 and count 6 give FC FD FE FF 00 01.
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += static_cast<char>((first + i) & 0xFF);
  return s;
}

std::string ParserErrorOf(std::string_view encoded) {
  try {
    Base64Decode(encoded);
  } catch (const EMessageParserError& e) {
    return e.Message();
  }
  // A decode that succeeds yields this text, so an accepted input fails the comparison with a
  // readable value.
  return "no exception";
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct Case {
    std::string plain;
    std::string encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {std::string("\0\0\0", 3), "AAAA"},
      {"\xFB\xFF", "+/8="},  // the last two alphabet characters
      {"\xFF\xFF\xFF", "////"},
  };
  for (const auto& c : cases) {
    // The trace adds the plain text to every failure reported in this iteration.
    SCOPED_TRACE("plain: '" + c.plain + "'");
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    EXPECT_EQ(Base64Decode(c.encoded), c.plain);
  }
  // The runs start at 0, 63, 126, 189 and 252, each as long as the encoder allows, so most of them
  // wrap past 255 into 0.
  for (int first = 0; first < 256; first += 63) {
    const std::string bytes = AllBytes(kMaxBase64EncodeInput, first);
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << "bytes from " << first;
  }
}

TEST(Base64, RefusesCharactersOutsideTheAlphabet) {
  const char* invalid[] = {
      "Zm9v\r\nYmFy",  // line breaks of a MIME body are not skipped either
      "Zm9vYmFy\n",   "Zm9v YmFy",  "Zm9v*mFy",
      "Zm-_",  // the URL-safe alphabet
      "Zm9\xC3",      "Zm9v\tYmFy",
  };
  for (const char* text : invalid) {
    EXPECT_EQ(ParserErrorOf(text), "Invalid Character") << "text: '" << text << "'";
  }
}

TEST(Base64, DecodesTextsOfAnyLengthWithoutReadingPastThem) {
  struct Case {
    const char* encoded;
    std::string plain;
  } cases[] = {
      {"Zm9vYg", "foob"},  // a short last group counts as padded
      {"Zm9vYmE", "fooba"},
      {"Zm9vY", "foo"},  // six bits make no byte
      {"Z", ""},
      {"====", ""},  // more pads than bytes
      {"Zg=", "f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Decode(c.encoded), c.plain) << "encoded: '" << c.encoded << "'";
  }
}

TEST(Base64, KeepsToTheHeaderBufferLimits) {
  const std::string longest = AllBytes(kMaxBase64EncodeInput);
  // 189 bytes are 63 groups of three, and each group encodes to four characters: 63 * 4 = 252,
  // with no padding.
  EXPECT_EQ(Base64Encode(longest).size(), 252u);
  try {
    Base64Encode(longest + "x");
    ADD_FAILURE() << "190 bytes were encoded";
  } catch (const EMessageParserError& e) {
    EXPECT_EQ(e.Message(), "Cannot encode 190 bytes in Base64: at most 189 fit");
  }

  // 300 bytes decode to their first 255.
  const std::string bytes = AllBytes(300);
  // 150 is a multiple of three, so each half encodes without padding and the two join into one
  // valid 400-character text of 300 bytes.
  const std::string encoded = Base64Encode(bytes.substr(0, 150)) + Base64Encode(bytes.substr(150));
  EXPECT_EQ(Base64Decode(encoded), bytes.substr(0, kMaxCodecText));
}

// Each lambda is queued on the application's event loop, so the count can only have grown if the
// call in between processes pending events.
TEST(Base64, LetsPendingMessagesRunFirst) {
  int ran = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
  Base64Encode("x");
  EXPECT_EQ(ran, 1);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
  Base64Decode("eA==");
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace net
