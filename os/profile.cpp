#include "os/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "os/file_read.h"
#include "os/file_write.h"
#include "os/paths.h"
#include "os/profile_text.h"

namespace os {
namespace {

// Byte order marks of UTF-16 text, little and big endian: such a file holds
// no keys this program can read, and must not get ANSI lines appended.
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// The temporary file's name: ".inboxer-profile-XXXXXX".
constexpr std::string_view kTempPurpose = "profile";

// The file as the profile functions see it (every key read opens it again):
// a file in UTF-16 is as unusable as one that cannot be read.
FileRead ReadProfileFile(const std::string& fileName) {
  FileRead file = ReadRegularFile(fileName, kProfileFileMax);
  if (file.bytes.starts_with(kUtf16LeBom) || file.bytes.starts_with(kUtf16BeBom)) {
    file.state = FileReadState::kUnusable;
    file.bytes.clear();
  }
  return file;
}

// Root passes access(2) for every file, yet a file or directory without any
// write bit is one the user made read-only: honour that for everyone.
bool MayWrite(const std::string& path, const struct stat& status, int accessMode) {
  return (status.st_mode & kAnyWriteBit) != 0 && ::access(path.c_str(), accessMode) == 0;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& fileName) {
  FileRead file = ReadProfileFile(fileName);
  if (file.state == FileReadState::kRead) {
    if (auto value = FindProfileValue(file.bytes, section, key)) return ProfileStringValue(*value);
  }
  return std::string(WithoutTrailingBlanks(defaultValue).substr(0, kProfileValueMax));
}

std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::string& fileName) {
  std::string text = GetPrivateProfileString(section, key, "", fileName);
  return text.empty() ? defaultValue : ProfileIntValue(text);
}

ProfileBatch::ProfileBatch(std::string fileName, mode_t newFileMode)
    : m_fileName(std::move(fileName)), m_newFileMode(newFileMode) {
  FileRead file = ReadProfileFile(m_fileName);
  if (file.state == FileReadState::kUnusable) return;
  m_exists = file.state == FileReadState::kRead;
  if (m_exists && !MayWrite(m_fileName, file.status, W_OK)) return;
  std::string directory = DirectoryOf(m_fileName);
  struct stat dirStatus {};
  if (::stat(directory.c_str(), &dirStatus) != 0 || !S_ISDIR(dirStatus.st_mode) ||
      !MayWrite(directory, dirStatus, W_OK | X_OK)) {
    return;
  }
  m_usable = true;
  m_original = std::move(file.bytes);
  m_text = m_original;
}

bool ProfileBatch::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  if (m_usable && IsWritableProfileEntry(section, key, value)) {
    std::string updated = SetProfileValue(m_text, section, key, value);
    if (updated.size() <= kProfileFileMax) {
      m_text = std::move(updated);
      return true;
    }
  }
  m_usable = false;
  return false;
}

bool ProfileBatch::Commit() {
  if (!m_usable) return false;
  if (m_exists && m_text == m_original) return true;  // spares a rewrite and its flush
  ReplaceOptions options;
  options.purpose = kTempPurpose;
  options.newFileMode = m_newFileMode;
  options.keepMode = true;
  options.durable = true;
  if (ReplaceFile(m_fileName, m_text, options) < 0) return false;
  m_original = m_text;
  m_exists = true;
  return true;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  ProfileBatch batch(fileName);
  return batch.WriteString(section, key, value) && batch.Commit();
}

}  // namespace os
