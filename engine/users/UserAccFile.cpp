/*
 * Keeps the account records, the highest id handed out and the current user in memory, and turns
 * them into a flat image and back. Property2Data writes a 16-byte head (magic, version, max id,
 * current user) followed by the accounts block, and Data2Property checks the magic and reads the
 * fields back in that order. Records and the pointer array live in m_heap, which DestroyProperty
 * clears, so a record pointer taken without a heap is good only until the next reload or reset. A
 * successful save notifies other processes, and their saves reach CBUpdate, which flags statistics
 * as pending and reloads under the user lock.
 */
#include "users/UserAccFile.h"

#include <cstdlib>
#include <cstring>

#include "base/crt.h"
#include "users/UserManager.h"

namespace {

constexpr unsigned char c_accFileMagic[4] = {'U', 'a', 'c', 'c'};
constexpr int c_headSize = 16;  // magic, version, max id, current user

}  // namespace

UserAccFile::UserAccFile() : t_versionReg::t_interface(t_versionReg::vrAccountsFile) { SetCheckSum(true); }

// Notify runs only after the base save succeeded, so other processes are told to reload only a
// file that was actually written.
bool UserAccFile::Save(t_error& err, t_mutex::t_locker& locker) {
  if (!UserFile::Save(err, locker)) return false;
  Notify();
  return true;
}

void UserAccFile::Property2Data() {
  // The first call, with no buffer, only measures the block. The second call writes it, and
  // SetData runs only when it writes exactly that many bytes. On a failed calloc or a size
  // mismatch, the stored data is left as it was.
  const int block = m_accounts.Save(nullptr, &m_heap);
  const int size = c_headSize + block;
  auto* image = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(size), 1));
  if (image == nullptr) return;
  std::memcpy(image, c_accFileMagic, sizeof c_accFileMagic);
  n_varBytes::PutU32(image + 4, c_fileVersion);
  m_maxId.Save(image + 8);
  m_currentUser.Save(image + 12);
  if (m_accounts.Save(image + c_headSize, &m_heap) == block) SetData(image, size);
  std::free(image);
}

bool UserAccFile::Data2Property() {
  DestroyProperty();
  int length = 0;
  const unsigned char* image = GetData(&length);
  // Eight bytes cover the magic and the version, but the version bytes are skipped and never
  // compared. Reading starts at byte 8 with the max id.
  if (image == nullptr || length < 8 || std::memcmp(image, c_accFileMagic, sizeof c_accFileMagic) != 0) return false;
  unsigned long pos = 8;
  const auto rest = [&] { return static_cast<unsigned long>(length) - pos; };
  // Each field's Load is bounded by the bytes still left after pos and returns how many bytes it
  // consumed. Any negative result clears everything, so a half-read image leaves no records
  // behind.
  for (VarBase* field : {static_cast<VarBase*>(&m_maxId), static_cast<VarBase*>(&m_currentUser)}) {
    const int n = field->Load(image + pos, rest(), &m_heap);
    if (n < 0) {
      DestroyProperty();
      return false;
    }
    pos += static_cast<unsigned long>(n);
  }
  if (m_accounts.Load(image + pos, rest(), &m_heap) < 0) {
    DestroyProperty();
    return false;
  }
  return true;
}

void UserAccFile::DestroyProperty() {
  m_accounts.Reset();
  m_heap.Clear();
}

bool UserAccFile::CBUpdate(t_error& err, int32_t, bool) {
  // The flag is set before the lock is taken, so even a failed reload leaves statistics pending
  // for CheckSaveStatistics.
  m_statisticsPending = true;
  UserManager::t_locker lock;
  if (!lock.Lock(err)) return false;
  if (IsInited()) return Load(err, lock);
  return err << u"UserAccFile::UpdateVersion 未初始化";
}

int UserAccFile::GetCount() const {
  int count = 0;
  m_accounts.GetValue(&count);
  return count;
}

VarUserAcc* UserAccFile::GetAt(int index) const {
  int count = 0;
  VarUserAcc* const* records = m_accounts.GetValue(&count);
  return index >= 0 && index < count ? records[index] : nullptr;
}

int UserAccFile::FindIdx(const char16_t* name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const char16_t* stored = GetAt(i)->GetUserName();
    // A null name and a null stored name both compare as the empty string, so a null name finds
    // the first account that has no name.
    if (crt_wcscmp(stored != nullptr ? stored : u"", name != nullptr ? name : u"") == 0) return i;
  }
  return -1;
}

int UserAccFile::FindIdx(unsigned int id) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetAt(i)->GetUserId() == id) return i;
  }
  return -1;
}

bool UserAccFile::FindAt(int index, VarUserAcc*& out, t_heap* heap) const {
  // out is cleared first, so every failure leaves it null. With a heap, a failed Dup also returns
  // false.
  out = nullptr;
  VarUserAcc* record = GetAt(index);
  if (record == nullptr) return false;
  out = heap != nullptr ? record->Dup(heap) : record;
  return out != nullptr;
}

bool UserAccFile::FindAcc(VarUserAcc*& out, const unsigned int& id, t_heap* heap) const {
  return FindAt(FindIdx(id), out, heap);
}

bool UserAccFile::FindAcc(VarUserAcc*& out, const char16_t* name, t_heap* heap) const {
  return FindAt(FindIdx(name), out, heap);
}

bool UserAccFile::Rebuild(int skip, VarUserAcc* extra) {
  const int old = GetCount();
  // For example, 3 records with skip 1 and no extra give count 2, holding records 0 and 2. The
  // pointers are reused, not copied, and a count of 0 just empties the array.
  const int count = old - (skip >= 0 ? 1 : 0) + (extra != nullptr ? 1 : 0);
  if (count == 0) {
    m_accounts.Reset();
    return true;
  }
  auto* records = static_cast<VarUserAcc**>(m_heap.Malloc(sizeof(VarUserAcc*) * static_cast<unsigned long>(count)));
  if (records == nullptr) return false;
  int n = 0;
  for (int i = 0; i < old; ++i) {
    if (i != skip) records[n++] = GetAt(i);
  }
  if (extra != nullptr) records[n] = extra;
  m_accounts.SetValue(records, count);
  return true;
}

int UserAccFile::AddAcc(const VarUserAcc& record) {
  if (FindIdx(record.GetUserName()) >= 0) return -1;
  // A max id that a damaged file set to the top must not wrap to id 0.
  const unsigned int max = static_cast<unsigned int>(GetMaxId());
  // The max id is stored as an int and cast, so a negative stored value is seen as a large one and
  // refused. The highest id ever handed out is c_idLimit - 1; with max 5, the new id is 6.
  if (max >= c_idLimit - 1) return -2;
  const unsigned int id = max + 1;
  VarUserAcc* copy = record.Dup(&m_heap);
  if (copy == nullptr) return -2;
  copy->SetUserId(id);
  if (!Rebuild(-1, copy)) return -2;
  // The max id moves only after Rebuild succeeds, so a failed add uses up no id.
  SetMaxId(id);
  return static_cast<int>(id);
}

int UserAccFile::SetAcc(const VarUserAcc& record) {
  const int index = FindIdx(record.GetUserId());
  if (index < 0) return -1;
  VarUserAcc* copy = record.Dup(&m_heap);
  if (copy == nullptr) return -1;
  // The pointer is replaced in place and the old record stays in m_heap. The user name is not
  // checked against the other accounts.
  m_accounts.GetValue(nullptr)[index] = copy;
  return index;
}

bool UserAccFile::DelAcc(const unsigned int& id) { return DelIdx(FindIdx(id)); }

bool UserAccFile::DelIdx(int index) {
  if (index < 0 || index >= GetCount()) return false;
  return Rebuild(index, nullptr);
}

void UserAccFile::CheckSaveStatistics(unsigned int id) {
  // The receiver is called only when one is set and a reload flagged it. The flag is cleared after
  // the call, so one reload leads to one save.
  if (m_usage == nullptr || !m_statisticsPending) return;
  m_usage->SaveStatistics(id);
  m_statisticsPending = false;
}
