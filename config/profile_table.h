#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/dbf_code_page.h"
#include "config/dbf_file.h"
#include "config/profile_index.h"

namespace config {

// The table file and its index tag.
inline constexpr const char* kProfileTableName = "inboxer.DBF";
inline constexpr const char* kProfileIndexName = "inboxer.cdx";
inline constexpr const char* kProfileIndexTag = "profile";

// Field names as the callers spell them; the table's names are upper case.
inline constexpr const char* kFieldProfile = "Profile";
inline constexpr const char* kFieldServer = "Server";
inline constexpr const char* kFieldName = "Name";
inline constexpr const char* kFieldPassword = "Password";
inline constexpr const char* kFieldColor = "Color";

// The fields of a new table, in order, with their widths.
const std::vector<DbfFieldSpec>& ProfileFields();

// The profile table: one current record, navigated in record order or, once
// the index is selected, in description order. Values are ANSI text in
// memory and in the table's code page (OEM) on disk; a value read loses its
// trailing blanks, a value written is cut or padded to its field. Records
// marked deleted are invisible to navigation and lookup. Operations on a
// table that is not open raise "Table not active"; changes to a table open
// for reading only raise "Cannot modify a read-only table".
class ProfileTable {
 public:
  ProfileTable();
  ~ProfileTable();
  ProfileTable(const ProfileTable&) = delete;
  ProfileTable& operator=(const ProfileTable&) = delete;

  // The directory (ending in '/') and the file name; a name without an
  // extension gets ".DBF".
  void SetDBFPath(std::string directory) { m_dbfPath = std::move(directory); }
  const std::string& DBFPath() const { return m_dbfPath; }
  void SetDBFName(std::string name) { m_dbfName = std::move(name); }
  const std::string& DBFName() const { return m_dbfName; }

  // Where the table's bytes go, from the next CreateTable or OpenTable on;
  // tests hand in one that fails as a full disk does.
  void SetWriter(os::FileWriter& writer) { m_writer = &writer; }

  // Whether the file exists, its name compared without regard to case.
  bool Exists() const;
  // Writes an empty table with the profile fields; false when it could not.
  bool CreateTable();
  // Raises "Table does not exist on the path  ..." when the file is missing,
  // and EDbfError when it is not a table that can be read. A file that
  // exists but cannot be opened leaves the table closed. Records marked
  // deleted by another program are packed away at once.
  void OpenTable();
  void CloseTable();
  bool Active() const { return m_file != nullptr; }
  // Opening for reading only: set before OpenTable. An open table is also
  // read-only when its file could be opened for reading only.
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool ReadOnly() const;

  // The index is kept in memory; no index file is written or read, the names
  // only have to agree.
  void BuildIndex(const std::string& indexFile);
  void SelectIndex(const std::string& indexFile, const std::string& tag);

  void First();
  void Next();
  bool AtEnd() const;
  // Positions on the first record in index order whose description is
  // description; when there is none, on no record (AtEnd, empty fields).
  bool FindProfile(std::string_view description);
  bool Found() const { return m_found; }

  // A field of the current record by case-insensitive name, as ANSI text.
  std::string GetField(std::string_view name) const;
  // The same, or nothing when a character has no ANSI counterpart.
  std::optional<std::string> GetFieldExact(std::string_view name) const;
  // How many characters a field of the open table holds: a longer value is
  // cut when written.
  std::size_t FieldWidth(std::string_view name) const;
  // Whether the table can store text without turning a character into "?".
  bool CanHold(std::string_view text) const;
  // The code page of the open table's text.
  DbfCodePage CodePage() const { return m_codePage; }

  void BeginEdit();
  void BeginAppend();
  void PutField(std::string_view name, std::string_view value);
  void Post();
  void Cancel();
  void DeleteCurrent();
  void Pack();

  // Records in the file, plus one while an added record is not yet posted.
  std::uint32_t RecordCount() const;

  // The table file's path: the name as set, or as the directory spells it.
  std::string ResolvedPath() const;

 private:
  enum class State { Browse, Edit, Append };

  std::string FileName() const;
  void RequireActive() const;
  void RequireWritable() const;
  void CheckBrowseMode();
  const DbfField& FieldOf(std::string_view name) const;
  std::string_view CurrentBytes() const;
  std::string_view RawField(std::string_view name) const;
  std::size_t OrderSize() const;
  std::uint32_t RecordAt(std::size_t position) const;
  void SkipDeleted();
  void RebuildIndex();

  std::string m_dbfPath;
  std::string m_dbfName = kProfileTableName;
  bool m_readOnly = false;
  os::FileWriter* m_writer = &os::SystemWriter();
  std::unique_ptr<DbfFile> m_file;
  DbfCodePage m_codePage = DbfCodePage::Oem437;
  ProfileIndex m_index;
  std::string m_indexFile;  // file name of the built index, without directory
  bool m_useIndex = false;
  std::size_t m_position = 0;  // in navigation order
  bool m_found = false;
  State m_state = State::Browse;
  bool m_modified = false;
  std::string m_buffer;  // the record being edited or added
  std::uint32_t m_editRecord = 0;
};

}  // namespace config
