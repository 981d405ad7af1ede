/*
 * Checks the password helpers: the shift-by-one encoding, the stored form with its leading check
 * flag, the legacy cipher and the rewriting of legacy "@" values into the current form. The
 * enciphering side of the legacy cipher comes from dbftest::EncryptLegacy, so the round trips test
 * the program's deciphering against a separate implementation.
 */
#include "config/password.h"

#include <gtest/gtest.h>

#include "tests/config/dbf_fixture.h"

namespace config {
namespace {

TEST(Password, EncodingShiftsEveryCodeByOneAndWraps) {
  EXPECT_EQ(EncodePassword("abc"), "bcd");
  EXPECT_EQ(EncodePassword(""), "");
  // 0xFF wraps to 0x00 instead of carrying into the next byte, so the encoded text keeps its
  // length.
  EXPECT_EQ(EncodePassword(std::string("\xFF\x00", 2)), std::string("\x00\x01", 2));
  EXPECT_EQ(DecodePassword(std::string("\x00", 1)), "\xFF");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string encoded = EncodePassword(all);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(encoded[b]), (b + 1) % 256) << b;
  }
  EXPECT_EQ(DecodePassword(encoded), all);
}

TEST(Password, StoredFormIsFlagThenEncodedPassword) {
  EXPECT_EQ(StoredPassword(true, "abc"), "<bcd");
  EXPECT_EQ(StoredPassword(false, "abc"), ">bcd");
  struct Case {
    const char* stored;
    const char* password;
    bool check;
  } cases[] = {
      {"<bcd", "abc", true}, {">bcd", "abc", false}, {"", "", false},
      {"<", "", true},       {"xbcd", "abc", false},  // any flag but "<" is off
  };
  // The first character is only a flag and the rest is decoded, so "<" alone is a checked empty
  // password and "" is an unchecked one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(StoredPasswordText(c.stored), c.password);
    EXPECT_EQ(StoredCheck(c.stored), c.check);
  }
}

TEST(Password, LegacyCipherIsDecipheredWithTheProgramsConstants) {
  // Pinned: a change of the constants would make every stored legacy value unreadable.
  EXPECT_EQ(DecryptLegacyPassword("\x6D\x74\x53\x35"), "pass");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(255 - b));
  for (const std::string& plain : {std::string("hunter2"), std::string(), all}) {
    EXPECT_EQ(DecryptLegacyPassword(dbftest::EncryptLegacy(plain)), plain);
  }
}

TEST(Password, LegacyValuesBecomeTheCurrentForm) {
  std::string cipher = dbftest::EncryptLegacy("pass");
  // The plain text is re-encoded behind the flag taken from the second character: "pass" becomes
  // "qbtt", each code plus one.
  EXPECT_EQ(ConvertLegacyPassword("@1" + cipher), "<qbtt");
  EXPECT_EQ(ConvertLegacyPassword("@0" + cipher), ">qbtt");
  EXPECT_EQ(ConvertLegacyPassword("@x" + cipher), ">qbtt");  // only "1" sets the flag
  EXPECT_EQ(ConvertLegacyPassword("@1"), "<");
  EXPECT_EQ(ConvertLegacyPassword("@"), ">");
  // A value not starting with "@", or an empty one, yields nullopt because there is nothing to
  // rewrite.
  EXPECT_EQ(ConvertLegacyPassword("<qbtt"), std::nullopt);
  EXPECT_EQ(ConvertLegacyPassword(""), std::nullopt);
}

}  // namespace
}  // namespace config
