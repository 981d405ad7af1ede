/*
 * Fills a ProfileList from the profile table at start-up: the table is reset, created if absent,
 * opened and indexed, then walked in index order. Any password still in the older form is
 * rewritten in place during the walk.
 */
#include "config/profile_list.h"

#include "config/password.h"

namespace config {

void LoadProfiles(ProfileTable& table, const std::string& dataDir, ProfileList& list) {
  list.entries.clear();
  list.ProfileCount = 0;
  table.CloseTable();
  table.SetDBFPath(dataDir);
  if (!table.Exists()) table.CreateTable();
  table.OpenTable();
  if (table.Active()) {
    table.First();
    // Only the base name of this path is kept, and SelectIndex below must then name the same file
    // and tag.
    table.BuildIndex(dataDir + kProfileIndexName);
    table.SelectIndex(kProfileIndexName, kProfileIndexTag);
    table.First();
  }
  // A file that exists but could not be opened fails here: "Table not active".
  while (!table.AtEnd()) {
    ++list.ProfileCount;
    list.entries.push_back(table.GetField(kFieldProfile));
    // Rewriting PASSWORD does not touch the index key, so the position stays valid for the
    // following Next.
    if (auto converted = ConvertLegacyPassword(table.GetField(kFieldPassword))) {
      table.BeginEdit();
      table.PutField(kFieldPassword, *converted);
      table.Post();
    }
    table.Next();
  }
  table.First();
}

}  // namespace config
