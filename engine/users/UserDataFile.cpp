/*
 * Converts the thirteen properties to and from the plaintext image that UserFile encrypts and
 * decrypts. Property2Data builds an 8-byte header ("Udat" and c_version), runs the writer for that
 * version through a table, and hands the buffer to SetData. Data2Property checks the header and
 * dispatches on the stored version to a reader. The fixed order of m_aProperty is both the value
 * order of version 1 and the index space of the version 2 directory. Variable-length values loaded
 * from disk live in m_heap, which DestroyProperty clears.
 */
#include "users/UserDataFile.h"

#include <cstdlib>
#include <cstring>

#include "users/VarComplexDynArray.h"
#include "users/VarPairOffset.h"

namespace {

constexpr unsigned char c_dataFileMagic[4] = {'U', 'd', 'a', 't'};
// Four magic bytes plus a 32-bit version.
constexpr int c_headerSize = 8;

}  // namespace

UserDataFile::UserDataFile()
    : m_aProperty{&m_autoLogon,         &m_saveData,         &m_netPasswd,           &m_passport,
                  &m_userDictMd5,       &m_lastSyncDictTime, &m_lastSyncDictEndTime, &m_lastUploadConfigTime,
                  &m_syncContext,       &m_logonTime,        &m_logonMode,           &m_existTime,
                  &m_sizeServerUserDict} {
  // DecMem rejects a file whose header flag disagrees with this setting, so every file of this
  // type must carry a digest.
  SetCheckSum(true);
}

int UserDataFile::ValuesSize() const {
  int size = 0;
  // Save with a null buffer is used as a size query, so this is the byte total of all values in
  // their current state.
  for (const VarBase* value : m_aProperty) size += value->Save(nullptr);
  return size;
}

bool UserDataFile::Property2DataV1(const t_header& header, unsigned char*& image, int& size) const {
  // Header followed by the values back to back; values taking 60 bytes give a 68-byte image.
  size = c_headerSize + ValuesSize();
  image = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
  if (image == nullptr) return false;
  std::memcpy(image, header, c_headerSize);
  int pos = c_headerSize;
  for (const VarBase* value : m_aProperty) pos += value->Save(image + pos);
  return true;
}

bool UserDataFile::Property2DataV2(const t_header& header, unsigned char*& image, int& size) const {
  t_heap heap(0x1000);
  VarPairOffset entries[c_propertyCount];
  VarPairOffset* pointers[c_propertyCount];
  for (int i = 0; i < c_propertyCount; ++i) pointers[i] = &entries[i];
  VarComplexDynArray<VarPairOffset, 1> directory;
  directory.SetValue(pointers, c_propertyCount);
  // Measured before any offset is filled in; the final Save must produce the same size, or the
  // image is dropped.
  const int dirSize = directory.Save(nullptr, &heap);
  size = c_headerSize + dirSize + ValuesSize();
  image = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
  if (image == nullptr) return false;
  std::memcpy(image, header, c_headerSize);
  unsigned char* payload = image + c_headerSize;
  // Offsets count from the payload start, so the first value sits right after the directory: with
  // a 40-byte directory, property 0 is at offset 40.
  int pos = dirSize;
  for (int i = 0; i < c_propertyCount; ++i) {
    entries[i].Set(i, pos);
    pos += m_aProperty[i]->Save(payload + pos);
  }
  // Written last, once every entry holds its real offset; a different size would overlap the
  // values already written after it.
  if (directory.Save(payload, &heap) != dirSize) {
    std::free(image);
    image = nullptr;
    return false;
  }
  return true;
}

void UserDataFile::Property2Data() {
  using t_writer = bool (UserDataFile::*)(const t_header&, unsigned char*&, int&) const;
  // Indexed by c_version - 1, so c_version must stay between 1 and the table's length (2).
  static constexpr t_writer c_aWriters[] = {&UserDataFile::Property2DataV1, &UserDataFile::Property2DataV2};
  t_header header = {c_dataFileMagic[0], c_dataFileMagic[1], c_dataFileMagic[2], c_dataFileMagic[3]};
  n_varBytes::PutU32(header + 4, c_version);
  unsigned char* image = nullptr;
  int size = 0;
  // On allocation failure SetData is skipped, so the image held before is kept.
  if (!(this->*c_aWriters[c_version - 1])(header, image, size)) return;
  SetData(image, size);
  // SetData copies into its own block-padded buffer, so the temporary image is freed here.
  std::free(image);
}

bool UserDataFile::Data2PropertyV1(const unsigned char* payload, unsigned long length) {
  unsigned long pos = 0;
  for (VarBase* value : m_aProperty) {
    const int n = value->Load(payload + pos, length - pos, &m_heap);
    // A value that fails to load ends the walk; the remaining properties keep whatever they held,
    // and the load still counts as success.
    if (n < 0) break;
    pos += static_cast<unsigned long>(n);
  }
  return true;
}

bool UserDataFile::Data2PropertyV2(const unsigned char* payload, unsigned long length) {
  VarComplexDynArray<VarPairOffset, 1> directory;
  if (directory.Load(payload, length, &m_heap) < 0) return false;
  int count = 0;
  VarPairOffset* const* entries = directory.GetValue(&count);
  for (int i = 0; i < count; ++i) {
    const int index = entries[i]->GetIndex();
    const auto offset = static_cast<unsigned int>(entries[i]->GetOffset());
    // Unknown properties, and values that would start outside the payload,
    // are skipped.
    if (index < 0 || index >= c_propertyCount || offset >= length) continue;
    // An entry near the end gets only the remaining bytes; the value's own Load decides whether
    // that is enough, and its result is ignored.
    m_aProperty[index]->Load(payload + offset, length - offset, &m_heap);
  }
  return true;
}

bool UserDataFile::Data2Property() {
  // Done before any check, so a rejected image never leaves a stale net password or passport
  // behind.
  DestroyProperty();
  int length = 0;
  const unsigned char* image = GetData(&length);
  if (image == nullptr || length < c_headerSize || std::memcmp(image, c_dataFileMagic, sizeof c_dataFileMagic) != 0)
    return false;
  const std::uint32_t version = n_varBytes::GetU32(image + 4);
  const unsigned char* payload = image + c_headerSize;
  // length is at least the header size here, so the subtraction cannot go negative.
  const auto rest = static_cast<unsigned long>(length - c_headerSize);
  bool ok = false;
  if (version == 1) {
    ok = Data2PropertyV1(payload, rest);
  } else if (version == 2) {
    ok = Data2PropertyV2(payload, rest);
  } else {
    return false;
  }
  // A failed version 2 directory clears what the partial load may have set.
  if (!ok) DestroyProperty();
  return ok;
}

void UserDataFile::DestroyProperty() {
  m_netPasswd.Reset();
  m_passport.Reset();
  m_heap.Clear();
  // Save-data goes back to true, not to the member's false default.
  m_saveData.SetValue(true);
}

void UserDataFile::GetUserProperty(UserProperty* property, t_heap& heap) const {
  if (property == nullptr) return;
  std::memcpy(property->netPasswd, GetNetPasswd(), 16);
  std::memcpy(property->userDictMd5, GetUserDictMD5(), 16);
  property->autoLogon = GetAutoLogon();
  property->noSaveData = !GetSaveData();
  int length = 0;
  const unsigned char* passport = GetPassport(&length);
  // The passport is duplicated into the caller's heap so it does not depend on m_heap, which is
  // cleared on each load; a failed copy gives length 0.
  property->passport = static_cast<const unsigned char*>(heap.DupBin(passport, static_cast<unsigned long>(length)));
  property->passportLength = property->passport != nullptr ? length : 0;
  property->lastSyncDictTime = static_cast<std::int32_t>(GetLastSyncDictTime());
  property->lastSyncDictEndTime = static_cast<std::int32_t>(GetLastSyncDictEndTime());
  property->lastUploadConfigTime = static_cast<std::int32_t>(GetLastUploadConfigTime());
  property->syncContext = GetSyncContext();
  property->logonTime = static_cast<std::int32_t>(GetLogonTime());
  property->logonMode = GetLogonMode();
  property->existTime = GetExistTime();
  property->sizeServerUserDict = GetSizeServerUserDict();
}
