/*
 * Keeps the deleted-word image in a renewable shared block and works on it through
 * t_delWordDictOperator. t_delWordRenewer loads the image from the file, trying version 4.1 text
 * first and then a converted 4.0 binary, reports when the image is full, and lays it out again in
 * a larger block. Every access to the image goes through Access, so the pointer that CheckVersion
 * keeps for Query follows the image when the block is rebuilt or grown. Save copies the image
 * under the shared-memory lock and then writes the file from that copy while holding only the
 * process mutex.
 */
#include "auxdict/t_delWordDict.h"

#include <cstring>
#include <vector>

#include "auxdict/t_delWordDictOperator.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

constexpr const char16_t* c_delWordBlockName = n_crossProcessNames::c_deletedWordBlock;
constexpr const char16_t* c_delWordFileName = u"ruzu_delWord.bin";
constexpr unsigned int c_delWordNoSuffix = 0xFFFFFFFF;

t_delWordDictHeader* DelWordHeader(unsigned char* image) { return reinterpret_cast<t_delWordDictHeader*>(image); }

using t_delWordDictHolder = t_singleton<t_delWordDict, e_singletonLife::untilDestroy>;
using t_delWordRenewerHolder = t_singleton<t_delWordRenewer, e_singletonLife::untilDestroy>;

}  // namespace

t_delWordRenewer::t_delWordRenewer() : t_renewerLoadAdp(c_delWordFileName, false), m_mutex(c_delWordBlockName) {}

bool t_delWordRenewer::Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) {
  if (t_delWordDictHeader::TxtDictLoad(err, path, data, size)) {
    // A text image that was just read matches its file, so it is marked unmodified and a Save with
    // no edits writes nothing.
    DelWordHeader(data)->modified = 0;
    return t_error::SUCCEED();
  }
  // The 4.1 failure stays in err ahead of any 4.0 message. A converted 4.0 image comes back marked
  // modified, so the next Save rewrites it as a 4.1 text file.
  err << u"4.1版删词表加载失败";
  if (t_delWordDictHeader::LoadAndUpdateFromV40(err, path, data, size)) return t_error::SUCCEED();
  return err << u"4.0版删词表加载>>转换失败";
}

bool t_delWordRenewer::IsFull(const unsigned char* image, unsigned long size) {
  const auto* h = reinterpret_cast<const t_delWordDictHeader*>(image);
  return h != nullptr && size >= sizeof(t_delWordDictHeader) && h->IsFull(size);
}

bool t_delWordRenewer::ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize,
                                   unsigned char* newImage, unsigned long newSize) {
  const auto* old = reinterpret_cast<const t_delWordDictHeader*>(oldImage);
  if (oldSize < sizeof(t_delWordDictHeader) || !old->Verify() || oldSize < old->GetTotalSize())
    return err << u"删词表头部数据错误";
  if (newSize <= old->GetTotalSize()) return err << u"删词表空间在扩容后仍然不足";
  // Each added slot costs 20 bytes: its 4-byte index entry plus the 16 data bytes per slot that
  // MakeEmptyDataMem uses. Whatever is left over also goes to data. For example, growing a
  // 676-byte image of 32 slots to 1676 bytes gives extra 1000 and 50 more slots, so capacity
  // becomes 82. The data area becomes 512 + 1000 − 200 = 1312 bytes at offset 36 + 328 = 364,
  // ending at exactly 1676.
  const unsigned long extra = newSize - old->GetTotalSize();
  const unsigned long moreSlots = extra / 20;
  t_delWordDictHeader h = *old;
  h.capacity = old->capacity + static_cast<int32_t>(moreSlots);
  h.dataSize = old->dataSize + static_cast<int32_t>(extra - 4 * moreSlots);
  h.indexOffset = t_delWordDictHeader::c_indexOffset;
  h.dataOffset = t_delWordDictHeader::c_indexOffset + 4 * h.capacity;
  std::memcpy(newImage, &h, sizeof h);
  // Only the first count slots are copied, and the data area is copied from its start unchanged,
  // so every slot offset stays valid in the new layout.
  std::memcpy(newImage + h.indexOffset, old->Slots(), 4u * static_cast<unsigned>(old->count));
  std::memcpy(newImage + h.dataOffset, old->Data(), static_cast<size_t>(old->used));
  return t_error::SUCCEED();
}

t_delWordDict* t_delWordDict::Instance() { return &t_delWordDictHolder::Get(); }

void t_delWordDict::DestroyInstance() {
  t_delWordDictHolder::Destroy();
  t_delWordRenewerHolder::Destroy();
}

t_delWordRenewer& t_delWordDict::Renewer() { return t_delWordRenewerHolder::Get(); }

// The renewer is made before the table, and outlives it.
t_delWordDict::t_delWordDict()
    : t_renewableMemory(&Renewer(), c_delWordBlockName, t_versionReg::vrDelWord, c_delWordNoSuffix) {}

bool t_delWordDict::Add(t_error& err, t_lockerMemSharable& lock, const unsigned char*, const unsigned char* word) {
  unsigned char* image = nullptr;
  if (!Access(err, lock, image, 0)) return false;
  if (image == nullptr) return t_error::SUCCEED();
  // A word longer than the free room asks for a block that holds it.
  const int bytes = n_lstring::GetCBLen(word);
  if (!t_delWordDictOperator::Fits(*DelWordHeader(image), bytes)) {
    // The requested minimum is the current image plus twice the sum of the word's bytes, its
    // 2-byte prefix, c_minFree and one 20-byte slot. For a 676-byte image and a 4-byte word that
    // is 676 + 2 × 538 = 1752 bytes. The operator's Add checks the room again after the growth.
    const unsigned long need = DelWordHeader(image)->GetTotalSize() +
                               2ul * (static_cast<unsigned long>(bytes) + 2 + t_delWordDictHeader::c_minFree + 20);
    if (!Access(err, lock, image, need) || image == nullptr) return err << u"删词表已满，删词项目没有保存";
  }
  return t_delWordDictOperator(DelWordHeader(image)).Add(err, word);
}

bool t_delWordDict::Delete(t_error& err, t_lockerMemSharable& lock, const unsigned char*, const unsigned char* word) {
  unsigned char* image = nullptr;
  if (!Access(err, lock, image, 0)) return false;
  if (image == nullptr) return t_error::SUCCEED();
  return t_delWordDictOperator(DelWordHeader(image)).Delete(err, word);
}

bool t_delWordDict::Reset(t_error& err) {
  {
    // The braces release the shared-memory lock before Save runs, because Save takes the process
    // mutex first and then its own shared-memory lock.
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"清空删词表失败";
    unsigned char* image = nullptr;
    if (!Access(err, lock, image, 0)) return err << u"清空删词表时删词表尚未成功加载";
    if (image == nullptr) return t_error::SUCCEED();
    if (!t_delWordDictOperator(DelWordHeader(image)).Reset(err, static_cast<unsigned long>(GetSize()))) return false;
  }
  if (!Save(err)) return err << u"清空删词表失败";
  return t_error::SUCCEED();
}

bool t_delWordDict::Save(t_error& err) {
  t_path path;
  if (!Renewer().GetFileNameOfCurrentAccount(err, path, false)) return err << u"保存删词表失败";
  t_mutex::t_locker procLock;
  if (!procLock.Lock(err, *Renewer().GetProcMutex())) return err << u"保存删词表时加过程锁失败";
  std::vector<unsigned char> copy;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"保存删词表时加内存锁失败";
    unsigned char* image = nullptr;
    // A failed access is handled like a missing image: nothing is written and the call succeeds.
    if (!Access(err, lock, image, 0) || image == nullptr) return t_error::SUCCEED();
    // Compaction and writing work on this copy, so the shared block itself stays uncompacted and
    // keeps modified set.
    copy.assign(image, image + GetSize());
  }
  // A rebuild after this point sees the saved file; the block keeps its image.
  return t_delWordDictOperator(DelWordHeader(copy.data())).Save(err, copy.size(), path);
}

bool t_delWordDict::Access(t_error& err, t_lockerMemSharable& lock, unsigned char*& image, unsigned long minSize) {
  // m_checked is refreshed only after CheckVersion has set it. A failed access clears it, so Query
  // reports an error until the next CheckVersion.
  const bool ok = GetBasePtr(err, lock, image, minSize);
  // A rebuild or a growth moves the image: the kept pointer follows it.
  if (m_checked != nullptr) m_checked = ok ? DelWordHeader(image) : nullptr;
  return ok;
}

bool t_delWordDict::CheckVersion(t_error& err, t_lockerMemSharable& lock, bool& available) {
  // Cleared first so that a failed check makes Query refuse instead of reading a stale image.
  m_checked = nullptr;
  available = false;
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"查询删词项目时删词表尚未成功加载";
  m_checked = DelWordHeader(image);
  available = image != nullptr;
  return t_error::SUCCEED();
}

bool t_delWordDict::Query(t_error& err, const unsigned char* word, bool& deleted) const {
  deleted = false;
  if (m_checked == nullptr) return err << u"查询删词项目时删词表尚未成功加载";
  return t_delWordDictOperator(const_cast<t_delWordDictHeader*>(m_checked)).QueryCand(word, deleted);
}
