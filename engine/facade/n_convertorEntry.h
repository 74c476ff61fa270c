// The routines behind the entrance's start-up (Load) and conversion
// (convert_any), the last committed candidate, and the access code of the
// hidden candidate-debug switch. Their state (g_env, g_candLast, the switch)
// is process-wide and unlocked: one thread converts at a time.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "pinyin/n_showScript.h"

class t_candEntry;
struct t_cloudParams;
struct t_cloudJudgeResult;
struct t_splitZiQueryResult;

namespace n_convertor {

// The access code that toggles the label.
inline constexpr const char16_t* c_szPswShowScript = u"quirkvelvetdingbat";
// The same test and toggle as JudgeShowScriptPassword.
bool TestMoney(const char16_t* text);

}  // namespace n_convertor

// Starts the engine's data: settings image, settings, dictionaries. A system
// folder given as "*" means the user manager's. The user's files are always
// those of the current user's folder as the user manager has it (userDir is
// the root the manager was given, or "*"); without one, none is named.
// Prints the load time to standard error.
bool Load(const char16_t* sysDir, const char16_t* userDir, bool unused, const char16_t* appName);

// The body of py_init: starts the runtime, the shared blocks, the version
// register and the user manager, switches to the user and loads (Load).
bool StartEngine(const char16_t* sysDir, const char16_t* userRoot, unsigned userId);

// Converts one input into at most max entries (see py_convert_any).
int convert_any(t_error& err, char16_t* input, bool bEnglish, bool bStringInput, t_candEntry** entries, int max,
                t_splitZiQueryResult& splitZi, bool interactive, t_cloudParams* cloud, t_cloudJudgeResult* verdict);

// The last committed candidate (g_candLast): forget it together with the
// submitted words, or take it from a committed entry.
void ClearLastCand();
void SetLastCand(const t_candEntry* entry);
void SetLastGramId(int32_t id);

// A text that begins with the access code flips the debug label; true then.
bool JudgeShowScriptPassword(const char16_t* text);
