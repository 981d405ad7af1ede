#pragma once

#include <string>

#include "base/strings.h"
#include "config/profile_table.h"

namespace config {

// The descriptions shown in the options window and walked by the check
// cycle. ProfileCount is the number of entries, plus one while the options
// window adds a profile.
struct ProfileList {
  base::StringList entries;
  int ProfileCount = 0;
};

// Opening at start-up: closes the table, points it at dataDir, creates the
// table when it is missing, opens it with its index, and walks it in index
// order, filling list and converting every password still in the older
// form. The table is left on its first record. An error ends the walk with
// the entries read until then.
void LoadProfiles(ProfileTable& table, const std::string& dataDir, ProfileList& list);

}  // namespace config
