#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The private-profile (INI) functions with Windows' meaning, over the format
// of os/profile_text.h. Every call reads the file afresh; nothing is cached.
namespace os {

// A settings file is a few hundred bytes. A larger file than this is not
// read (every lookup gets its default) and never rewritten, so a stray huge
// or endless file costs no memory and is not cut short behind the user's back.
inline constexpr std::size_t kProfileFileMax = std::size_t{1} << 20;

// The value of key in section of fileName (see ProfileStringValue), or
// defaultValue without its trailing blanks when the file, the section or the
// key is missing. A file that is not a regular file, is over kProfileFileMax
// or is in UTF-16 reads as missing. Values are cut to kProfileValueMax.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& fileName);

// defaultValue when the key is missing or its value empty; otherwise the
// value read by Windows' integer rule (ProfileIntValue): "0x1F" is 31, "12abc"
// is 12, a value that does not begin with a number is 0.
std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::string& fileName);

// Permission bits, before the umask, of a file the writers create.
inline constexpr mode_t kProfileNewFileMode = 0666;

// The writes of one save to fileName: the file is read once, each WriteString
// sets a key in memory as WritePrivateProfileString does, and Commit replaces
// the file once, so a crash or a failure leaves the old file or the new one
// with every key, never a mix. The file is replaced through a temporary file
// in the same directory that is flushed to disk and renamed over the old one,
// which keeps its permission bits and, where allowed, its owner.
//
// Nothing is written when the file or its directory may not be written (no
// write permission bit, which holds for root too, as a read-only file must not
// be replaced behind the user's back), when the file is not a regular file or
// is in UTF-16, when an entry cannot be written as one line
// (IsWritableProfileEntry) or the text would exceed kProfileFileMax, or when
// writing fails.
class ProfileBatch {
 public:
  explicit ProfileBatch(std::string fileName, mode_t newFileMode = kProfileNewFileMode);

  // Sets key in section (SetProfileValue). False when the write is refused;
  // the batch is then spoilt and Commit writes nothing.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Creates or replaces the file when its text changed; false when nothing
  // could be written.
  bool Commit();

 private:
  std::string m_fileName;
  mode_t m_newFileMode;
  bool m_usable = false;
  bool m_exists = false;
  std::string m_original;
  std::string m_text;
};

// Sets key in section of fileName to value, creating the file when it does
// not exist: a ProfileBatch of one write.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName);

}  // namespace os
