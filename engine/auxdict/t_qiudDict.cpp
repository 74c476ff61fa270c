/*
 * Ties the quick-input usage records to a renewable shared block. t_qiudRenewer loads and checks
 * ruzu_qiud.bin, says when the image is full, and lays an old image out into a larger one.
 * t_qiudDict reaches the image through GetBasePtr and hands it to a t_qiudDictOperator for each
 * Add or GetLastUsed. Both objects live in process-wide singletons that last until
 * DestroyInstance. Save copies the image under both locks and writes the file after releasing the
 * shared-memory lock.
 */
#include "auxdict/t_qiudDict.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "auxdict/BinDict.h"
#include "auxdict/t_qiudDictOperator.h"
#include "auxdict/t_qiudHeader.h"
#include "auxdict/t_quickInputDict.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

constexpr const char16_t* c_qiudBlockName = n_crossProcessNames::c_quickInputUsageBlock;
constexpr const char16_t* c_qiudFileName = u"ruzu_qiud.bin";
constexpr unsigned int c_qiudNoSuffix = 0xFFFFFFFF;

// BinDictLoad gets its memory from std::malloc, which is why Load releases a rejected image with
// std::free.
void* QiudMalloc(std::size_t n) { return std::malloc(n); }

t_qiudHeader* QiudHeader(unsigned char* image) { return reinterpret_cast<t_qiudHeader*>(image); }

using t_qiudDictHolder = t_singleton<t_qiudDict, e_singletonLife::untilDestroy>;
using t_qiudRenewerHolder = t_singleton<t_qiudRenewer, e_singletonLife::untilDestroy>;

}  // namespace

t_qiudRenewer::t_qiudRenewer() : t_renewerLoadAdp(c_qiudFileName, false), m_mutex(c_qiudBlockName) {}

bool t_qiudRenewer::Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) {
  if (!BinDictLoad<t_qiudHeader>(err, path, data, size, QiudMalloc)) return false;
  // A file that loads but fails CheckRecords is released and both outputs are cleared, so the
  // caller never keeps a damaged image.
  if (!QiudHeader(data)->CheckRecords()) {
    std::free(data);
    data = nullptr;
    size = 0;
    return err << u"快捷输入用户数据错误";
  }
  return t_error::SUCCEED();
}

bool t_qiudRenewer::IsFull(const unsigned char* image, unsigned long size) {
  // A set m_forceFull, a missing image, or one shorter than the header all count as full.
  // Otherwise the image is full when its size is below what its header describes, or when the
  // header's IsFull holds.
  if (m_forceFull || image == nullptr || size < sizeof(t_qiudHeader)) return true;
  const auto* h = reinterpret_cast<const t_qiudHeader*>(image);
  return size < h->GetTotalSize() || h->IsFull();
}

bool t_qiudRenewer::ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize,
                                unsigned char* newImage, unsigned long newSize) {
  const auto* old = reinterpret_cast<const t_qiudHeader*>(oldImage);
  if (oldSize < sizeof(t_qiudHeader) || !old->Verify() || oldSize < old->GetTotalSize())
    return err << u"快捷输入用户数据头部错误";
  // The new size must exceed the old total. A 32-record image of 4376 bytes grown to 5376 gets 2
  // more records and 928 more string bytes from CalcMoreSize, so the new header describes exactly
  // 5376 bytes.
  if (newSize <= old->GetTotalSize()) return err << u"快捷输入用户数据表在扩容之后仍然不足";
  // The forced-full request is used up once a larger layout is being made.
  m_forceFull = false;
  int32_t moreRecords = 0;
  int32_t moreStr = 0;
  t_qiudHeader::CalcMoreSize(newSize - old->GetTotalSize(), moreRecords, moreStr);
  t_qiudHeader h = *old;
  h.m_magic = t_qiudHeader::c_magic;
  h.m_capacity += moreRecords;
  h.m_strCapa += moreStr;
  if (!h.Verify() || h.GetTotalSize() > newSize) return err << u"快捷输入用户数据头部错误";
  std::memcpy(newImage, &h, sizeof h);
  auto* grown = QiudHeader(newImage);
  const auto n = static_cast<size_t>(old->m_count);
  // The three areas are copied one by one because where each starts depends on the capacity. Store
  // offsets inside the records count from the start of the store, so they stay valid.
  std::memcpy(grown->Times(), old->Times(), sizeof(t_qiudTimeIndex) * n);
  std::memcpy(grown->Items(), old->Items(), sizeof(t_qiudItem) * n);
  std::memcpy(grown->Store(), old->Store(), static_cast<size_t>(old->m_strUsed));
  return t_error::SUCCEED();
}

t_qiudDict* t_qiudDict::Instance() { return &t_qiudDictHolder::Get(); }

void t_qiudDict::DestroyInstance() {
  // The table is destroyed first because it was built with a pointer to the renewer.
  t_qiudDictHolder::Destroy();
  t_qiudRenewerHolder::Destroy();
}

t_qiudRenewer& t_qiudDict::Renewer() { return t_qiudRenewerHolder::Get(); }

// The renewer is made before the table, and outlives it.
t_qiudDict::t_qiudDict()
    : t_renewableMemory(&Renewer(), c_qiudBlockName, t_versionReg::vrQuickInputUsage, c_qiudNoSuffix) {}

bool t_qiudDict::Add(t_error& err, t_lockerMemSharable& lock, int32_t type, int32_t value, const unsigned char* text1,
                     const unsigned char* text2, const unsigned char* content, int32_t time) {
  if (type == e_quickDateTime) return t_error::SUCCEED();
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"添加快捷输入使用记录失败";
  // With no image there is nothing to record, and the call succeeds.
  if (image == nullptr) return t_error::SUCCEED();
  return t_qiudDictOperator(*QiudHeader(image)).Add(err, type, value, text1, text2, content, time);
}

bool t_qiudDict::AddBySysDict(t_error& err, t_lockerMemSharable& lock, int index, int32_t time) {
  if (index < 0) return t_error::SUCCEED();
  t_quickInputEntry entry{};
  // The entry is read from the system quick-input table and recorded with its own type, position
  // and texts.
  if (!t_quickInputDict::Instance()->GetByDataIndex(err, index, entry)) return err << u"记录快捷输入使用数据失败";
  return Add(err, lock, entry.m_type, entry.m_pos, entry.m_text1, entry.m_text2, entry.m_content, time);
}

bool t_qiudDict::GetLastUsed(t_error& err, t_lockerMemSharable& lock, t_heap& heap, bool onlyArt,
                             t_quickInputEntry**& out, int max, int& count) {
  // The outputs are cleared first, so a failure leaves an empty result.
  out = nullptr;
  count = 0;
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"查询最近使用的快捷输入失败";
  if (image == nullptr) return t_error::SUCCEED();
  return t_qiudDictOperator(*QiudHeader(image)).GetLastUsed(err, heap, onlyArt, out, max, count);
}

bool t_qiudDict::Save(t_error& err) {
  t_path path;
  if (!Renewer().GetFileNameOfCurrentAccount(err, path, false)) return err << u"保存快捷输入的用户使用数据失败";
  t_mutex::t_locker procLock;
  if (!procLock.Lock(err, *Renewer().GetProcMutex())) return err << u"保存快捷输入用户使用数据时加过程锁失败";
  std::vector<unsigned char> copy;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"保存快捷输入用户使用数据时加内存锁失败";
    unsigned char* image = nullptr;
    // A block that cannot be reached is not an error for Save: the error is cleared and nothing is
    // written.
    if (!GetBasePtr(err, lock, image, 0) || image == nullptr) {
      err.Reset();
      return t_error::SUCCEED();
    }
    // An image with no use added since loading is not written.
    if (QiudHeader(image)->m_changed == 0) return t_error::SUCCEED();
    // The image is copied so that the file can be written after the shared-memory lock is
    // released.
    copy.assign(image, image + GetSize());
  }
  // Only the copy's flag is cleared, so the written file loads with m_changed at 0.
  QiudHeader(copy.data())->m_changed = 0;
  if (!BinDictSave<t_qiudHeader>(err, copy.data(), copy.size(), path)) return err << u"保存快捷输入用户数据失败";
  return t_error::SUCCEED();
}
