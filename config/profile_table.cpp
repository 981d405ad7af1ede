/*
 * Presents a DbfFile as a table with a cursor, an in-memory index on PROFILE and a single edit
 * buffer. A position counts through the index order once SelectIndex has run, and through record
 * numbers before that. m_state moves from Browse to Edit or Append through BeginEdit or
 * BeginAppend, and Post writes the buffer through. Every cursor move first calls CheckBrowseMode,
 * which posts a modified edit or drops an untouched one. OpenTable must succeed before anything
 * else, and every other call throws kTableNotActive while m_file is empty.
 */
#include "config/profile_table.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "base/strings.h"
#include "config/dbf_error.h"

namespace config {
namespace {

constexpr const char* kDefaultExtension = ".DBF";

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Widths 30 + 60 + 60 + 20 + 2 plus the flag byte give records of 173 bytes.
const std::vector<DbfFieldSpec>& ProfileFields() {
  static const std::vector<DbfFieldSpec> fields = {
      {"PROFILE", 30}, {"SERVER", 60}, {"NAME", 60}, {"PASSWORD", 20}, {"COLOR", 2}};
  return fields;
}

ProfileTable::ProfileTable() = default;
ProfileTable::~ProfileTable() = default;

std::string ProfileTable::FileName() const {
  // Any dot in the name counts as an extension, so "profiles" becomes "profiles.DBF" and "my.data"
  // is kept unchanged.
  return m_dbfName.find('.') == std::string::npos ? m_dbfName + kDefaultExtension : m_dbfName;
}

// The file as named, or else a file whose name differs only in letter case,
// as the name would reach it on the system the table comes from.
std::string ProfileTable::ResolvedPath() const {
  // m_dbfPath is joined directly to the file name, so it must be empty or end with a separator.
  std::string exact = m_dbfPath + FileName();
  if (FileExists(exact)) return exact;
  std::error_code error;
  std::filesystem::path dir(m_dbfPath.empty() ? std::string(".") : m_dbfPath);
  // A directory that cannot be read sets error and ends the loop at once; the exact path is then
  // returned even if nothing exists there.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (base::SameText(entry.path().filename().string(), FileName())) {
      return m_dbfPath + entry.path().filename().string();
    }
  }
  return exact;
}

bool ProfileTable::Exists() const { return FileExists(ResolvedPath()); }

bool ProfileTable::CreateTable() {
  // The new file is written under the exact case of FileName.
  return DbfFile::Create(m_dbfPath + FileName(), BuildEmptyDbfTable(ProfileFields(), Today()),
                         *m_writer);
}

void ProfileTable::OpenTable() {
  CloseTable();
  std::string path = ResolvedPath();
  if (!FileExists(path)) throw EDbfError(TableMissingMessage(m_dbfPath + FileName()));
  auto file = std::make_unique<DbfFile>(*m_writer);
  // When Open fails the table stays closed, because CloseTable already ran, and later calls throw
  // kTableNotActive.
  if (!file->Open(path, m_readOnly)) return;
  // Records another program marked deleted would be counted but not seen,
  // which breaks telling an added profile from a changed one.
  if (!file->ReadOnly() && file->DeletedCount() > 0) file->Pack();
  m_codePage = CodePageOfLanguageDriver(file->Layout().languageDriver);
  m_file = std::move(file);
  First();
}

void ProfileTable::CloseTable() {
  m_file.reset();
  m_index.Clear();
  m_indexFile.clear();
  m_useIndex = false;
  m_position = 0;
  m_found = false;
  m_state = State::Browse;
  m_modified = false;
  m_buffer.clear();
}

bool ProfileTable::ReadOnly() const {
  RequireActive();
  return m_file->ReadOnly();
}

void ProfileTable::RequireActive() const {
  if (!m_file) throw EDbfError(kTableNotActive);
}

void ProfileTable::RequireWritable() const {
  RequireActive();
  if (m_file->ReadOnly()) throw EDbfError(kTableReadOnly);
}

// Moving away from a record that is being edited saves it, as leaving an edit
// always does; one left untouched is simply given up.
void ProfileTable::CheckBrowseMode() {
  if (m_state == State::Browse) return;
  if (m_modified) {
    Post();
  } else {
    Cancel();
  }
}

void ProfileTable::BuildIndex(const std::string& indexFile) {
  RequireActive();
  CheckBrowseMode();
  m_indexFile = BaseName(indexFile);
  RebuildIndex();
}

void ProfileTable::RebuildIndex() {
  const DbfField& key = FieldOf(kFieldProfile);
  // The index reads each key straight from the record bytes at PROFILE's offset and width, padding
  // included.
  m_index.Build(m_file->RecordCount(),
                [this, offset = key.offset, width = key.width](std::uint32_t record) {
                  return m_file->Record(record).substr(offset, width);
                });
}

void ProfileTable::SelectIndex(const std::string& indexFile, const std::string& tag) {
  RequireActive();
  CheckBrowseMode();
  if (!m_index.Built() || !base::SameText(BaseName(indexFile), m_indexFile) ||
      !base::SameText(tag, kProfileIndexTag)) {
    throw EDbfError("Index tag " + tag + " of " + indexFile + " is not built");
  }
  // The cursor stays on the same record: its record number is translated into its position in the
  // index order, and an end position stays at the end.
  std::uint32_t current = AtEnd() ? 0 : RecordAt(m_position);
  bool atEnd = AtEnd();
  m_useIndex = true;
  m_position = atEnd ? OrderSize() : m_index.PositionOf(current);
}

std::size_t ProfileTable::OrderSize() const {
  return m_useIndex ? m_index.Size() : m_file->RecordCount();
}

std::uint32_t ProfileTable::RecordAt(std::size_t position) const {
  return m_useIndex ? m_index.RecordAt(position) : static_cast<std::uint32_t>(position);
}

// Deleted records keep their place in both orders until Pack, so each move steps over them.
void ProfileTable::SkipDeleted() {
  while (m_position < OrderSize() && m_file->IsDeleted(RecordAt(m_position))) ++m_position;
}

void ProfileTable::First() {
  RequireActive();
  CheckBrowseMode();
  m_position = 0;
  SkipDeleted();
}

void ProfileTable::Next() {
  RequireActive();
  CheckBrowseMode();
  // Already at the end, the cursor stays there.
  if (m_position < OrderSize()) ++m_position;
  SkipDeleted();
}

bool ProfileTable::AtEnd() const {
  RequireActive();
  return m_position >= OrderSize();
}

bool ProfileTable::FindProfile(std::string_view description) {
  RequireActive();
  CheckBrowseMode();
  const DbfField& field = FieldOf(kFieldProfile);
  m_found = false;
  // The cursor is left at the end when nothing is found.
  m_position = OrderSize();
  // Text the table cannot hold is in no record.
  std::optional<std::string> stored = AnsiToDbfExact(m_codePage, description);
  if (!stored) return false;
  // "Home" becomes "Home" followed by 26 blanks, matching the stored width of 30.
  std::string key = PadDbfValue(*stored, field.width);
  auto keyAt = [&](std::size_t position) {
    return m_file->Record(RecordAt(position)).substr(field.offset, field.width);
  };
  // With the index, the search starts at the first equal key and checks only the run of equal keys
  // for one that is not deleted. Without the index, every record is scanned.
  std::size_t position = m_useIndex ? m_index.LowerBound(key) : 0;
  for (; position < OrderSize(); ++position) {
    bool match = keyAt(position) == key;
    if (match && !m_file->IsDeleted(RecordAt(position))) {
      m_found = true;
      m_position = position;
      break;
    }
    if (!match && m_useIndex) break;  // past the equal keys
  }
  return m_found;
}

const DbfField& ProfileTable::FieldOf(std::string_view name) const {
  for (const auto& field : m_file->Layout().fields) {
    if (base::SameText(field.name, name)) return field;
  }
  throw EDbfError("Field '" + std::string(name) + "' not found");
}

std::string_view ProfileTable::CurrentBytes() const {
  // During an edit or append, reads return the unsaved buffer.
  if (m_state != State::Browse) return m_buffer;
  if (m_position >= OrderSize()) return {};
  return m_file->Record(RecordAt(m_position));
}

std::string_view ProfileTable::RawField(std::string_view name) const {
  RequireActive();
  const DbfField& field = FieldOf(name);
  std::string_view bytes = CurrentBytes();
  if (bytes.empty()) return {};
  return TrimDbfValue(bytes.substr(field.offset, field.width));
}

std::string ProfileTable::GetField(std::string_view name) const {
  return DbfToAnsi(m_codePage, RawField(name));
}

std::optional<std::string> ProfileTable::GetFieldExact(std::string_view name) const {
  return DbfToAnsiExact(m_codePage, RawField(name));
}

std::size_t ProfileTable::FieldWidth(std::string_view name) const {
  RequireActive();
  return FieldOf(name).width;
}

bool ProfileTable::CanHold(std::string_view text) const {
  RequireActive();
  return AnsiToDbfExact(m_codePage, text).has_value();
}

void ProfileTable::BeginEdit() {
  RequireWritable();
  CheckBrowseMode();
  if (AtEnd()) throw EDbfError("Cannot perform this operation on an empty dataset");
  m_editRecord = RecordAt(m_position);
  // The buffer is a copy of the record, so PutField leaves the file untouched until Post.
  m_buffer = std::string(m_file->Record(m_editRecord));
  m_state = State::Edit;
  m_modified = false;
}

void ProfileTable::BeginAppend() {
  RequireWritable();
  CheckBrowseMode();
  m_buffer.assign(m_file->Layout().recordLength, kDbfPadding);
  // The buffer starts as all blanks with a live flag, so fields never put stay blank.
  m_buffer[0] = kDbfLiveRecord;
  m_state = State::Append;
  m_modified = false;
}

void ProfileTable::PutField(std::string_view name, std::string_view value) {
  RequireActive();
  if (m_state == State::Browse) throw EDbfError("Dataset not in edit or insert mode");
  const DbfField& field = FieldOf(name);
  m_buffer.replace(field.offset, field.width,
                   PadDbfValue(AnsiToDbf(m_codePage, value), field.width));
  m_modified = true;
}

void ProfileTable::Post() {
  RequireActive();
  if (m_state == State::Browse) return;
  // Messages run while the write waits for the lock; a lookup they make must
  // see the table, not this half-done edit.
  const State state = std::exchange(m_state, State::Browse);
  const std::string buffer = std::exchange(m_buffer, std::string());
  const bool modified = std::exchange(m_modified, false);
  try {
    if (state == State::Edit) {
      const DbfField& key = FieldOf(kFieldProfile);
      // The comparison must run before WriteRecord replaces the old bytes; a changed key moves the
      // record within the index.
      bool keyChanged = m_file->Record(m_editRecord).substr(key.offset, key.width) !=
                        std::string_view(buffer).substr(key.offset, key.width);
      m_file->WriteRecord(m_editRecord, buffer);
      if (keyChanged && m_index.Built()) {
        m_index.Remove(m_editRecord);
        m_index.Insert(m_editRecord);
        if (m_useIndex) m_position = m_index.PositionOf(m_editRecord);
      }
    } else {
      std::uint32_t record = m_file->AppendRecord(buffer);
      // When the index exists but is not selected, the cursor still takes the plain record number.
      std::size_t indexed = m_index.Built() ? m_index.Insert(record) : record;
      m_position = m_useIndex ? indexed : record;
    }
  } catch (...) {
    // Nothing was taken into the table: the edit stays, to post again or cancel.
    m_state = state;
    m_buffer = buffer;
    m_modified = modified;
    throw;
  }
}

void ProfileTable::Cancel() {
  m_state = State::Browse;
  m_modified = false;
  m_buffer.clear();
}

void ProfileTable::DeleteCurrent() {
  RequireWritable();
  CheckBrowseMode();
  if (AtEnd()) throw EDbfError("Cannot perform this operation on an empty dataset");
  // The cursor keeps its position, and SkipDeleted moves it to the next live record or the end.
  // The marked record stays in the index until Pack.
  std::uint32_t record = RecordAt(m_position);
  std::string bytes(m_file->Record(record));
  bytes[0] = kDbfDeletedRecord;
  m_file->WriteRecord(record, bytes);
  SkipDeleted();
}

void ProfileTable::Pack() {
  RequireWritable();
  CheckBrowseMode();
  // Packing renumbers the records, so the index, which holds record numbers, is rebuilt and the
  // cursor returns to the first record.
  m_file->Pack();
  if (m_index.Built()) RebuildIndex();
  First();
}

std::uint32_t ProfileTable::RecordCount() const {
  RequireActive();
  // While an append is pending, the new record is already counted.
  return m_file->RecordCount() + (m_state == State::Append ? 1 : 0);
}

}  // namespace config
