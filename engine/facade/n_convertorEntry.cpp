#include "facade/n_convertorEntry.h"

#include <cstdio>
#include <cstdlib>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_kernelResult.h"
#include "facade/n_convertorKeyMapLearn.h"
#include "facade/n_convertorLoad.h"
#include "facade/n_convertorPy.h"
#include "facade/n_convertorString.h"
#include "facade/n_convertorSupport.h"
#include "facade/n_convertorUserData.h"
#include "facade/py_api.h"
#include "facade/t_candLast.h"
#include "facade/t_submittedUsrWord.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/t_env.h"

namespace n_convertor {

bool TestMoney(const char16_t* text) { return JudgeShowScriptPassword(text); }

}  // namespace n_convertor

bool JudgeShowScriptPassword(const char16_t* text) {
  if (text == nullptr) return false;
  for (const char16_t* code = n_convertor::c_szPswShowScript; *code != 0; ++code, ++text) {
    if (*text != *code) return false;
  }
  n_convertor::g_bShowScript = !n_convertor::g_bShowScript;
  // The pinyin converter takes the label switch from g_bShowScript at its
  // next conversion.
  return true;
}

void ClearLastCand() {
  g_candLast.Clear();
  t_submittedUsrWord::Instance().clear();
}

void SetLastCand(const t_candEntry* entry) {
  if (entry != nullptr) g_candLast.Set(*entry);
}

void SetLastGramId(int32_t id) { g_candLast.m_idGramLast = id; }

bool Load(const char16_t* sysDir, const char16_t*, bool, const char16_t* appName) {
  int64_t start = 0;
  int64_t freq = 0;
  ZVQueryPerformanceCounter(&start);
  ZVQueryPerformanceFrequency(&freq);

  t_error err;
  if (!n_convertor::InitVersionUsrManager(err, nullptr))
    return t_kernelResult::LoadFailed(nullptr, u"the users' list or the shared settings could not be set up");
  UserManager* users = UserManagerSingleton();
  const uint32_t userId = users->GetCurrentUserId();
  if (!GetEnv(err, g_env, userId)) return t_kernelResult::LoadFailed(nullptr, u"the user's settings could not be read");
  {
    t_lockerMemSharable lock;
    if (lock.Lock(err)) {
      t_error ignored;
      t_uxLogger::Instance()->Init(ignored, lock, userId);
    }
  }

  t_path sys(sysDir);
  if (sysDir != nullptr && sysDir[0] == u'*') users->GetSysDir(sys);
  // The user's folder is the one the user manager took from this root (or
  // from its default for "*"), never the root itself: the manager refuses a
  // root too long for the engine's names, and the load then goes on from
  // the system data alone.
  t_path user;
  users->GetUserDir(user, userId);
  if (!n_convertor::LoadDictionary(err, sys.sz(), user.sz(), userId, appName)) {
    // The file that failed and why, as the load recorded it.
    char* why = crt_wcstr2cstr(t_kernelResult::GetInstance()->GetLoadError());
    std::printf("加载辞典失败: %s\n", why != nullptr ? why : "");
    std::fflush(stdout);
    std::free(why);
    return false;
  }
  // Switching users saves the user-side data from now on, now that there is
  // loaded data to save.
  UserManager::SetSaveUserDictHook(&n_convertor::SavePYUserDict);

  int64_t end = 0;
  ZVQueryPerformanceCounter(&end);
  const int64_t ms = freq > 0 ? (end - start) * 1000 / freq : 0;
  std::fprintf(stderr, "load time = %d (ms)\n", static_cast<int>(ms));
  ClearLastCand();
  return true;
}

namespace {

// Inputs this long or longer are refused.
constexpr int c_maxInputUnits = 100;

int Length(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A full stop or an at sign anywhere makes a web or mail address.
bool LooksLikeAddress(const char16_t* text) {
  for (; *text != 0; ++text) {
    if (*text == u'.' || *text == u'@') return true;
  }
  return false;
}

// Shows the smart-fuzzy suggestion of a console conversion and, when the
// user answers y, teaches it as a fuzzy rule.
void OfferFuzzySuggestion(const char16_t* input, const t_candEntry& suggestion) {
  char* word = py_lstring_to_cstring(suggestion.m_lstrCand);
  char* show = py_lstring_to_cstring(suggestion.m_lstrShow);
  std::printf("\n产生模糊音智能提示：\n");
  std::printf("\t%s - ", word != nullptr ? word : "");
  std::printf("%s ", show != nullptr ? show : "");
  std::printf("\nlearn?(y/n) ");
  std::fflush(stdout);
  std::free(word);
  std::free(show);
  if (std::getchar() != 'y') return;
  t_error err;
  n_convertor::LearnGrayFuzzy(err, UserManagerSingleton()->GetCurrentUserId(), g_env, input, suggestion.m_lstrSegs,
                              suggestion.m_lstrPys);
}

}  // namespace

int convert_any(t_error& err, char16_t* input, bool bEnglish, bool bStringInput, t_candEntry** entries, int max,
                t_splitZiQueryResult& splitZi, bool interactive, t_cloudParams* cloud, t_cloudJudgeResult* verdict) {
  GetUserEnv()->MergeGet(err, UserManagerSingleton()->GetCurrentUserId(), g_env, true);
  if (input == nullptr) return 0;
  if (Length(input) >= c_maxInputUnits) {
    err << u"Too Long Input String!";
    return 0;
  }
  const char16_t first = input[0];
  if (!bEnglish && !bStringInput && first != u'u' && first != u'v' && first != u'>') {
    bStringInput = LooksLikeAddress(input);
  }
  if (bEnglish || bStringInput) {
    int count = 0;
    const unsigned flags = bEnglish ? n_convertor::e_strExactSetting : n_convertor::e_strUrl;
    if (!n_convertor::ConvertStringFill(err, input, 0, flags, 0, max, entries, count, !bEnglish)) return 0;
    return count > 0 ? count : 0;
  }

  char16_t* second = nullptr;
  if (first != 0) {
    for (char16_t* p = input + 1; *p != 0; ++p) {
      if (*p == u'\t') {
        *p = 0;
        second = p + 1;
        break;
      }
    }
  }
  uint16_t status = 0;
  t_candEntry* suggestion = nullptr;
  const int count =
      n_convertor::ConvertPy(err, g_env, input, Length(input), second, g_candLast, entries, 0, max, true, cloud,
                             verdict, status, &splitZi, interactive ? &suggestion : nullptr, nullptr);
  if (suggestion != nullptr) OfferFuzzySuggestion(input, *suggestion);
  return count;
}
