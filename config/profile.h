#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/profile_table.h"

// A mail account, and the ways the options window and the command line read,
// add, change and delete one in the open profile table.
namespace config {

// Written to "SERVER" with every save; nothing reads it back.
inline constexpr const char* kDefaultMailHost = "127.0.0.1";

// The record's "PROFILE" value is Description here: a member cannot bear the
// name of its class.
struct Profile {
  std::string Description;
  std::string Name;      // login name
  std::string Password;  // plain
  bool Check = false;    // takes part in mail checks
};

// The first profile in index order with this description, or nothing.
std::optional<Profile> ReadProfile(ProfileTable& table, std::string_view description);

// Appends a record; "Color" stays blank. A password longer than
// kMaxPasswordLength raises EDbfError and writes nothing.
void AddProfile(ProfileTable& table, const Profile& profile);

// The values to change; what is not given stays as stored.
struct ProfileChange {
  std::optional<std::string> Name;
  std::optional<std::string> Password;
  std::optional<bool> Check;
};

// Rewrites the record of description with the default mail host, "Color" "0"
// and the values given. False, with nothing written, when no record has that
// description (the description itself is never rewritten).
bool ChangeProfile(ProfileTable& table, std::string_view description, const ProfileChange& change);

// Deletes the record of description and packs the table; false when there
// is none.
bool DeleteProfile(ProfileTable& table, std::string_view description);

}  // namespace config
