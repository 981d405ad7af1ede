/*
 * Reads, adds, changes and deletes one profile record by description through a ProfileTable. Every
 * change first places the cursor with FindProfile and then follows BeginEdit or BeginAppend,
 * PutField and Post, and the password's stored form comes from password.h. Length and readability
 * checks come before any edit starts, so a thrown error leaves the record as it was.
 */
#include "config/profile.h"

#include "base/strings.h"
#include "config/dbf_error.h"
#include "config/password.h"

namespace config {
namespace {

// Eighteen characters plus the flag character fill at most 19 of the PASSWORD field's 20 bytes.
void RequirePasswordFits(std::string_view password) {
  if (password.size() > kMaxPasswordLength) {
    throw EDbfError("The password is longer than " + base::IntToStr(kMaxPasswordLength) +
                    " characters");
  }
}

}  // namespace

std::optional<Profile> ReadProfile(ProfileTable& table, std::string_view description) {
  if (!table.FindProfile(description)) return std::nullopt;
  // The stored value is read once and split into the password text and the check flag.
  std::string stored = table.GetField(kFieldPassword);
  return Profile{table.GetField(kFieldProfile), table.GetField(kFieldName),
                 StoredPasswordText(stored), StoredCheck(stored)};
}

void AddProfile(ProfileTable& table, const Profile& profile) {
  RequirePasswordFits(profile.Password);
  table.BeginAppend();
  table.PutField(kFieldProfile, profile.Description);
  // COLOR is never put here, so it stays blank in the appended record.
  table.PutField(kFieldServer, kDefaultMailHost);
  table.PutField(kFieldName, profile.Name);
  table.PutField(kFieldPassword, StoredPassword(profile.Check, profile.Password));
  table.Post();
}

bool ChangeProfile(ProfileTable& table, std::string_view description, const ProfileChange& change) {
  // Checked before the search, so an overlong password throws with the cursor untouched and
  // nothing written.
  if (change.Password) RequirePasswordFits(*change.Password);
  if (!table.FindProfile(description)) return false;
  std::optional<std::string> stored;
  if (change.Password || change.Check) {
    // Keeping half of the stored value means reading it back exactly.
    std::optional<std::string> old = table.GetFieldExact(kFieldPassword);
    // Only when both halves are new can an unreadable old value be ignored; in that case neither
    // branch below dereferences old.
    if (!old && !(change.Password && change.Check)) {
      throw EDbfError(
          "The stored password holds characters that cannot be read back; give both a new "
          "password and the check flag");
    }
    bool check = change.Check ? *change.Check : StoredCheck(*old);
    stored = StoredPassword(check, change.Password ? *change.Password : StoredPasswordText(*old));
  }
  table.BeginEdit();
  table.PutField(kFieldServer, kDefaultMailHost);
  if (change.Name) table.PutField(kFieldName, *change.Name);
  table.PutField(kFieldColor, "0");
  if (stored) table.PutField(kFieldPassword, *stored);
  table.Post();
  return true;
}

// Pack removes the marked record and leaves the cursor on the first record, so it no longer rests
// on the deleted profile.
bool DeleteProfile(ProfileTable& table, std::string_view description) {
  if (!table.FindProfile(description)) return false;
  table.DeleteCurrent();
  table.Pack();
  return true;
}

}  // namespace config
