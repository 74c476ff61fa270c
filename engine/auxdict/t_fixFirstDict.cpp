/*
 * Serves the fix-first table from a renewable shared block. t_fixFirstRenewer loads the table from
 * file, checks its items, reports when it is full and lays an old image out in a larger one.
 * t_fixFirstDict reaches the current image through GetBasePtr, sends lookups to t_fixFirstMatcher
 * and sends changes to t_fixFirstSetter. Both objects are process singletons destroyed together,
 * the table before the renewer it points at.
 */
#include "auxdict/t_fixFirstDict.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "auxdict/BinDict.h"
#include "auxdict/t_fixFirstDataHeader.h"
#include "auxdict/t_fixFirstMatcher.h"
#include "auxdict/t_fixFirstSetter.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"

namespace {

constexpr const char16_t* c_fixFirstBlockName = n_crossProcessNames::c_fixFirstBlock;
constexpr const char16_t* c_fixFirstFileName = u"ruzu_fixFirst.bin";
constexpr unsigned int c_fixFirstNoSuffix = 0xFFFFFFFF;

// Pairs with the std::free calls below, and is passed wherever a t_binDictAlloc is asked for.
void* FixFirstMalloc(std::size_t n) { return std::malloc(n); }

t_fixFirstDataHeader* FixFirstHeader(unsigned char* image) { return reinterpret_cast<t_fixFirstDataHeader*>(image); }

using t_fixFirstDictHolder = t_singleton<t_fixFirstDict, e_singletonLife::untilDestroy>;
using t_fixFirstRenewerHolder = t_singleton<t_fixFirstRenewer, e_singletonLife::untilDestroy>;

}  // namespace

t_fixFirstRenewer::t_fixFirstRenewer() : t_renewerLoadAdp(c_fixFirstFileName, true), m_mutex(c_fixFirstBlockName) {}

bool t_fixFirstRenewer::Load(t_error& err, unsigned char*& data, unsigned long& size) {
  t_path user;
  // True when the load path is set and is not the current account's own file. Otherwise the base
  // load runs unchanged.
  const bool fromSystem = GetFileNameOfCurrentAccount(err, user, false) && !GetLoadPath().IsEmpty() &&
                          crt_wcscmp(user.sz(), GetLoadPath().sz()) != 0;
  if (!fromSystem) return t_renewerLoadAdp::Load(err, data, size);
  if (Load(err, GetLoadPath(), data, size)) return t_error::SUCCEED();
  // Frees whatever the failed load left in data, then an empty table of 32 items replaces it, so
  // this path still succeeds.
  std::free(data);
  if (!t_fixFirstDataHeader::MakeEmptyDataMem(32, data, size, FixFirstMalloc)) return err << u"创建初始的空数据失败";
  return t_error::SUCCEED();
}

bool t_fixFirstRenewer::Load(t_error& err, const t_path& path, unsigned char*& data, unsigned long& size) {
  if (!BinDictLoad<t_fixFirstDataHeader>(err, path, data, size, FixFirstMalloc)) return false;
  // The items are checked here after BinDictLoad. A damaged table is freed and both outputs are
  // cleared.
  if (!FixFirstHeader(data)->CheckItems()) {
    std::free(data);
    data = nullptr;
    size = 0;
    return err << u"固首词内存数据错误";
  }
  return t_error::SUCCEED();
}

bool t_fixFirstRenewer::IsFull(const unsigned char* image, unsigned long size) {
  // A missing or truncated image counts as full, just like one with no free item or little string
  // room.
  if (image == nullptr || size < sizeof(t_fixFirstDataHeader)) return true;
  const auto* h = reinterpret_cast<const t_fixFirstDataHeader*>(image);
  return size < h->GetTotalSize() || h->IsFull();
}

bool t_fixFirstRenewer::ReLayoutMem(t_error& err, const unsigned char* oldImage, unsigned long oldSize,
                                    unsigned char* newImage, unsigned long newSize) {
  const auto* old = reinterpret_cast<const t_fixFirstDataHeader*>(oldImage);
  if (oldSize < sizeof(t_fixFirstDataHeader) || !old->Verify() || oldSize < old->GetTotalSize())
    return err << u"固首词头部数据错误";
  // The new block must be strictly larger, or CalcMoreSize would add nothing.
  if (newSize <= old->GetTotalSize()) return err << u"固首词数据空间在扩容后仍然不足";
  int32_t moreItems = 0;
  int32_t moreStr = 0;
  t_fixFirstDataHeader::CalcMoreSize(newSize - old->GetTotalSize(), moreItems, moreStr);
  t_fixFirstDataHeader h = *old;
  h.m_magic = t_fixFirstDataHeader::c_magic;
  h.m_capacity += moreItems;
  h.m_strCapa += moreStr;
  h.m_indexOffset = t_fixFirstDataHeader::c_indexOffset;
  // Example: capacity 32 and strCapa 1024 (1692 bytes) grown into 2692 bytes gives 19 more items
  // and 620 more string bytes. That makes capacity 51, the store at 1048 and a total of 2692.
  h.m_strOffset = 20 * h.m_capacity + t_fixFirstDataHeader::c_indexOffset;
  if (!h.Verify() || h.GetTotalSize() > newSize) return err << u"固首词头部数据错误";
  std::memcpy(newImage, &h, sizeof h);
  // Only the used items and used string bytes move. Item offsets are relative to the store, so
  // they stay valid after the store moves.
  std::memcpy(newImage + h.m_indexOffset, old->Items(),
              sizeof(t_fixFirstItemIndex) * static_cast<size_t>(old->m_count));
  std::memcpy(newImage + h.m_strOffset, old->Store(), static_cast<size_t>(old->m_strUsed));
  return t_error::SUCCEED();
}

t_fixFirstDict* t_fixFirstDict::Instance() { return &t_fixFirstDictHolder::Get(); }

void t_fixFirstDict::DestroyInstance() {
  // The table goes first, because its base holds a pointer to the renewer.
  t_fixFirstDictHolder::Destroy();
  t_fixFirstRenewerHolder::Destroy();
}

t_fixFirstRenewer& t_fixFirstDict::Renewer() { return t_fixFirstRenewerHolder::Get(); }

// The renewer is made before the table, and outlives it.
t_fixFirstDict::t_fixFirstDict()
    : t_renewableMemory(&Renewer(), c_fixFirstBlockName, t_versionReg::vrFixFirst, c_fixFirstNoSuffix) {}

bool t_fixFirstDict::Get(t_error& err, t_lockerMemSharable& lock, t_heap& heap, const char16_t* input,
                         t_candEntry*& entry) {
  entry = nullptr;
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"查询固首词时数据尚未成功加载";
  // A block with no image yet is not an error; the input simply has no pin.
  if (image == nullptr) return t_error::SUCCEED();
  const t_fixFirstMatcher::t_result* pin = t_fixFirstMatcher(heap, *FixFirstHeader(image)).Match(input);
  if (pin == nullptr) return t_error::SUCCEED();
  auto* e = heap.New<t_candEntry>();
  if (e == nullptr) return err << u"查询固首词时内存分配失败";
  e->m_lstrCand = pin->m_word;
  e->m_lstrPys = pin->m_pys;
  e->m_lstrSegs = pin->m_segs;
  // The candidate covers the whole input, counted in UTF-16 units.
  e->m_cComp = static_cast<int32_t>(crt_wcslen(input));
  e->m_bWord = n_lstring::GetCBLen(pin->m_word) > 2;
  e->m_nametype = 128;
  e->m_fixPos = 1;
  e->m_freqType = t_candEntry::e_freqFixPos;
  e->m_realType = 10;
  e->m_sysFreq = 30002;
  e->m_szScript = m_script ? u"-固首词" : nullptr;
  entry = e;
  return t_error::SUCCEED();
}

bool t_fixFirstDict::Set(t_error& err, t_lockerMemSharable& lock, const char16_t* input, const unsigned char* word,
                         const unsigned char* pys, const unsigned char* segs) {
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"查询固首词时数据尚未成功加载";
  if (image == nullptr) return t_error::SUCCEED();
  t_fixFirstSetter setter(*FixFirstHeader(image));
  if (setter.SetFix(input, word, pys, segs)) return t_error::SUCCEED();
  err << u"设置固首词失败";
  // The extra message marks the case where lack of room, rather than the arguments, made SetFix
  // fail.
  if (setter.IsFull()) err << u"固首词内存不足";
  return t_error::FAIL();
}

bool t_fixFirstDict::Delete(t_error& err, t_lockerMemSharable& lock, const char16_t* input, const unsigned char* word,
                            bool& deleted) {
  deleted = false;
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0)) return err << u"删除固首词时数据尚未成功加载";
  if (image == nullptr) return t_error::SUCCEED();
  // The header and length are checked before the setter moves any items.
  if (!t_fixFileDeparter(image, static_cast<unsigned long>(GetSize())).IsHeadDataOk())
    return err << u"固首词内存数据错误";
  deleted = t_fixFirstSetter(*FixFirstHeader(image)).DeleteFix(input, word);
  return t_error::SUCCEED();
}

bool t_fixFirstDict::Save(t_error& err) {
  if (!IsValid()) return t_error::SUCCEED();
  t_path path;
  if (!Renewer().GetFileNameOfCurrentAccount(err, path, false)) return err << u"保存固首词失败";
  t_mutex::t_locker procLock;
  // The process mutex is taken before the memory lock, the order the header sets.
  if (!procLock.Lock(err, *Renewer().GetProcMutex())) return err << u"保存固首词时加过程锁失败";
  std::vector<unsigned char> copy;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"保存固首词时加内存锁失败";
    unsigned char* image = nullptr;
    // No image means there is nothing to save, and that is not an error.
    if (!GetBasePtr(err, lock, image, 0) || image == nullptr) {
      err.Reset();
      return t_error::SUCCEED();
    }
    // The copy lets the file write below run after the memory lock is released.
    copy.assign(image, image + GetSize());
  }
  if (!BinDictSave<t_fixFirstDataHeader>(err, copy.data(), copy.size(), path)) return err << u"保存固首词失败";
  return t_error::SUCCEED();
}

bool t_fixFirstDict::PrintAll(t_error& err) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"打印固首词时加内存锁失败";
  unsigned char* image = nullptr;
  if (!GetBasePtr(err, lock, image, 0) || image == nullptr) return err << u"打印固首词时数据尚未成功加载";
  if (!t_fixFileDeparter(image, static_cast<unsigned long>(GetSize())).IsHeadDataOk())
    return err << u"固首词内存数据错误";
  const t_fixFirstDataHeader& h = *FixFirstHeader(image);
  if (h.m_count == 0) {
    crt_fwprintf(stdout, u"固首词数据为空\n");
    return t_error::SUCCEED();
  }
  crt_fwprintf(stdout, u"\n");
  for (int32_t i = 0; i < h.m_count; ++i) {
    const t_fixFirstItemIndex& item = h.Items()[i];
    crt_fwprintf(stdout, u"%d\t", i);
    crt_fwprintf(stdout, u"%s\t", reinterpret_cast<const char16_t*>(h.Store() + item.m_key));
    n_lstring::Print(nullptr, h.Store() + item.m_word, u" ");
    // Flushed so the text already written reaches stdout before PrintPys writes there.
    std::fflush(stdout);
    t_sysCopusPy::Instance().PrintPys(stdout, h.Store() + item.m_pys);
    crt_fwprintf(stdout, u" ");
    const unsigned char* segs = h.Store() + item.m_segs;
    for (int k = 0; k < n_lstring::GetTcharLen(segs); ++k)
      crt_fwprintf(stdout, u"%s%d", k == 0 ? u"" : u"'", static_cast<int>(n_lstring::UnitAt(segs, k)));
    crt_fwprintf(stdout, u"\n");
  }
  crt_fwprintf(stdout, u"\n共%d个固首词\n", h.m_count);
  return t_error::SUCCEED();
}
