// The entrance's start-up, last-candidate and diagnostic functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_candEntry.h"
#include "dict/t_kernelResult.h"
#include "facade/n_convertorEntry.h"
#include "facade/n_convertorLearn.h"
#include "facade/py_api.h"
#include "facade/t_candLast.h"
#include "facade/t_engineLock.h"
#include "pinyin/t_splitZiQueryResult.h"
#include "users/UserManager.h"
#include "users/t_runtime.h"

// Set only once StartEngine has finished every step; conversion and the user-dictionary saves
// return early while it is false.
bool g_bInitSuccess = false;

namespace {

// The lstring as a new zero-terminated string from malloc.
char16_t* LstrToSz(const unsigned char* lstr) {
  // Null in, null out; also null when malloc fails. The result must be freed with free: 3 units
  // take 8 bytes, room for the terminator included.
  if (lstr == nullptr) return nullptr;
  const int units = n_lstring::GetTcharLen(lstr);
  auto* out = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (units + 1)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < units; ++i) out[i] = n_lstring::UnitAt(lstr, i);
  out[units] = 0;
  return out;
}

void PrintLstr(const char* format, const unsigned char* lstr) {
  char16_t* text = LstrToSz(lstr);
  // A string that could not be converted prints as empty.
  char* narrow = crt_wcstr2cstr(text != nullptr ? text : u"");
  std::printf(format, narrow != nullptr ? narrow : "");
  std::free(narrow);
  std::free(text);
}

}  // namespace

// Sets up the runtime, shared memory and version register in order, stopping at the first failure
// with LoadFailed's result; the user manager's own errors are not checked, and only a successful
// Load sets g_bInitSuccess.
bool StartEngine(const char16_t* sysDir, const char16_t* userRoot, unsigned userId) {
  t_error err;
  if (!GetRuntime()->Init(err)) {
    crt_log(u"初始化runtime失败\n");
    return t_kernelResult::LoadFailed(nullptr, u"the engine's runtime could not be set up");
  }
  // Both live in the cross-process folder: a failure names it, in the log
  // and in the load error the programs print.
  const std::u16string folder = ZVFromUtf8(ZVCrossProcessDir::Path());
  if (!t_memSharable_t<t_lockerMemSharable>::Init(err)) {
    crt_log(u"失败：初始化memSharable失败（跨进程文件夹：%s）\n", folder.c_str());
    return t_kernelResult::LoadFailed(folder.c_str(),
                                      u"the shared memory and its lock could not be set up in this folder");
  }
  if (!t_versionReg::Create(err)) {
    crt_log(u"version reg create error (cross-process folder %s)\n", folder.c_str());
    return t_kernelResult::LoadFailed(folder.c_str(), u"the version register could not be set up in this folder");
  }
  UserManager* users = UserManagerSingleton();
  // Initialised only once, so a second start keeps the existing manager and only switches its
  // user.
  if (!users->IsInited()) users->Init(err, sysDir, userRoot);
  users->SwitchCurrentUser_simple(err, userId);
  if (!Load(sysDir, userRoot, false, nullptr)) return false;
  std::printf("初始化成功\n");
  g_bInitSuccess = true;
  return true;
}

extern "C" {

int py_convert_any(char16_t* input, t_candEntry** entries, int max, t_cloudParams* cloud, t_cloudJudgeResult* verdict,
                   bool bEnglish, bool bStringInput) {
  t_engineLock::t_hold entrance;
  // Before a successful start no candidates are produced.
  if (!g_bInitSuccess) return 0;
  t_kernelResult::GetInstance()->Prepare();
  t_error err;
  t_splitZiQueryResult splitZi;
  return convert_any(err, input, bEnglish, bStringInput, entries, max, splitZi, false, cloud, verdict);
}

int py_convert_and_show(char16_t* input) {
  t_engineLock::t_hold entrance;
  // The array is zeroed, so slots the conversion leaves unfilled stay null and the printout skips
  // them.
  constexpr int c_page = 10;
  t_candEntry* entries[c_page] = {};
  const int count = py_convert_any(input, entries, c_page, nullptr, nullptr, false, false);
  // Only a negative count is reported as missing; zero prints an empty list.
  if (count < 0) {
    std::printf("no converter result is returned!\n");
  } else {
    py_print_candiates(entries, count);
  }
  return count;
}

void py_clear_last_cand() {
  t_engineLock::t_hold entrance;
  ClearLastCand();
}

void py_add_last_cand(const unsigned char* pys, const unsigned char* word) {
  t_engineLock::t_hold entrance;
  char16_t* text = LstrToSz(word);
  // A word that cannot be converted is not recorded.
  if (text == nullptr) return;
  n_convertor::AddLastInput(pys, text);
  std::free(text);
}

void py_record_last_cand(t_candEntry* entry) {
  t_engineLock::t_hold entrance;
  if (entry == nullptr) return;
  SetLastCand(entry);
  // py_add_last_cand takes the engine lock again inside this hold.
  py_add_last_cand(entry->m_lstrPys, entry->m_lstrCand);
}

bool py_quirkvelvetdingbat() {
  t_engineLock::t_hold entrance;
  return n_convertor::g_bShowScript;
}

// The caller frees the result with free; null for a null lstring.
char16_t* py_lstring_to_wstring(const unsigned char* lstr) {
  t_engineLock::t_hold entrance;
  return LstrToSz(lstr);
}

char* py_lstring_to_cstring(const unsigned char* lstr) {
  t_engineLock::t_hold entrance;
  char16_t* text = LstrToSz(lstr);
  // The wide copy is freed here; the narrow result belongs to the caller, who frees it with free.
  char* out = crt_wcstr2cstr(text);
  std::free(text);
  return out;
}

void py_print_candiates(t_candEntry** entries, int count) {
  t_engineLock::t_hold entrance;
  std::printf("候选数目 : %d\n", count);
  std::printf("(序号)候选  - 候选显示\n");
  // A null array prints only the counts; null entries are skipped but keep their index in the
  // numbering.
  for (int i = 0; entries != nullptr && i < count; ++i) {
    const t_candEntry* e = entries[i];
    if (e == nullptr) continue;
    std::printf("(%d)\t", i);
    PrintLstr("%s - ", e->m_lstrCand);
    if (e->m_lstrShow != nullptr) PrintLstr("%s ", e->m_lstrShow);
    std::printf(" - %d\n", static_cast<int>(e->m_cellPower));
  }
  std::printf("输出了%d个简单候选项\n\n", count);
}

}  // extern "C"
