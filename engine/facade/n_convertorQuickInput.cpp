/*
 * Looks up quick-input entries in the system table, by text or by type, and records and reads back
 * the entries the user has used. The lookups clear g_convertorHeap and build their result arrays
 * there, so each call invalidates the arrays of the call before. Recording and reading back take
 * the shared-memory lock first and pass it to the usage dictionary with a time stamp in seconds.
 * The char16_t overload of LearnQuickInput turns its texts into lstrings and hands them to the
 * byte overload.
 */
#include "facade/n_convertorQuickInput.h"

#include <ctime>
#include <vector>

#include "auxdict/t_qiudDict.h"
#include "auxdict/t_quickInputDict.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "facade/n_convertorSupport.h"

namespace n_convertor {

namespace {

constexpr const char16_t* c_lockFailed = u"查询快捷输入使用数据时加锁失败";

// Seconds since the epoch, narrowed to 32 bits.
int32_t QuickInputNow() { return static_cast<int32_t>(std::time(nullptr)); }

// The system table as dictionary loading attached it; null when it could not.
const t_quickInputDict* QuickInputDict() {
  // Without an attached base pointer the table counts as absent, so lookups answer -1.
  const t_quickInputDict* dict = t_quickInputDict::Instance();
  return dict != nullptr && dict->GetBasePtr() != nullptr ? dict : nullptr;
}

}  // namespace

int SearchQuickInput(t_error& err, const char16_t* text, t_quickInputEntry**& out) {
  g_convertorHeap.Clear();
  out = nullptr;
  const t_quickInputDict* dict = QuickInputDict();
  int count = 0;
  // A missing table and a failed match both give -1; out stays null then.
  if (dict == nullptr || !dict->MatchByString(err, g_convertorHeap, text, out, count)) return -1;
  return count;
}

int GetQuickInputByType(t_error& err, e_quickTypeL1 type, int typeL2, int typeL3, t_quickInputEntry**& out) {
  g_convertorHeap.Clear();
  out = nullptr;
  const t_quickInputDict* dict = QuickInputDict();
  int count = 0;
  if (dict == nullptr || !dict->MatchByType(err, g_convertorHeap, type, typeL2, typeL3, out, count)) return -1;
  return count;
}

int GetQuickInputLastUsed(t_error& err, e_quickTypeL1 type, t_quickInputEntry**& out) {
  out = nullptr;
  // Locked before the heap is cleared, so a failed lock leaves earlier results on the heap intact.
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) {
    err << c_lockFailed;
    return -1;
  }
  g_convertorHeap.Clear();
  const bool art = type == e_quickArt;
  int count = 0;
  // e_quickArt keeps 10 last-used entries, every other type 8.
  if (!t_qiudDict::Instance()->GetLastUsed(err, lock, g_convertorHeap, art, out, art ? 10 : 8, count)) return -1;
  return count;
}

bool LearnQuickInputBySysIndex(t_error& err, int index) {
  t_lockerMemSharable lock;
  // Without the shared lock nothing is recorded and the lock failure is reported through err.
  if (!lock.Lock(err)) return err << c_lockFailed;
  return t_qiudDict::Instance()->AddBySysDict(err, lock, index, QuickInputNow());
}

bool LearnQuickInput(t_error& err, e_quickTypeL1 type, int value, const unsigned char* text1,
                     const unsigned char* text2, const unsigned char* content) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << c_lockFailed;
  return t_qiudDict::Instance()->Add(err, lock, static_cast<int32_t>(type), value, text1, text2, content,
                                     QuickInputNow());
}

bool LearnQuickInput(t_error& err, e_quickTypeL1 type, int value, const char16_t* text1, const char16_t* text2,
                     const char16_t* content) {
  // Each text becomes an lstring of exactly its own size; longer than an
  // lstring can say is refused.
  std::vector<unsigned char> lstr[3];
  const char16_t* texts[3] = {text1, text2, content};
  for (int i = 0; i < 3; ++i) {
    if (texts[i] == nullptr) continue;
    const size_t units = crt_wcslen(texts[i]);
    // Two bytes per unit plus the two-byte prefix must fit 65535: 32766 units need 65534 bytes and
    // pass, 32767 need 65536 and are refused.
    if (2 * units + 2 > 65535) return err << u"快捷输入数据过长";
    lstr[i].resize(2 * units + 2);
    if (!n_lstring::Make(lstr[i].data(), static_cast<int>(lstr[i].size()), texts[i], static_cast<int>(units)))
      return err << u"快捷输入数据过长";
  }
  // A null text stays null in the byte call rather than becoming an empty lstring.
  auto at = [&](int i) { return texts[i] != nullptr ? lstr[i].data() : nullptr; };
  return LearnQuickInput(err, type, value, at(0), at(1), at(2));
}

}  // namespace n_convertor
