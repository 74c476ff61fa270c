// Dictionary loading at start-up: builds the list of files from the system
// data folder and the user folder and attaches every dictionary and table
// that conversion reads, in a fixed order, under the global shared-memory
// lock; chooses between the shipped system dictionary and an upgraded one,
// and rebuilds a missing ruzu_core.bin from sysmodel.bin. Runs once per
// process, on the engine's thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "facade/t_loadDictParams.h"

namespace n_convertor {

// The two format words a system dictionary file may carry.
inline constexpr int c_sysDictFormatOld = 20090716;
inline constexpr int c_sysDictFormatNew = 20111114;

// userDir empty or null: no user folder; the user's files are not named and
// the load goes on from the system data alone.
bool LoadDictionary(t_error& err, const char16_t* sysDir, const char16_t* userDir, uint32_t userId,
                    const char16_t* appName);
// The same with the user manager's system folder and that user's folder.
bool LoadDictionary(t_error& err, uint32_t userId);
bool LoadDict(t_error& err, const t_loadDictParams& params, bool createKeyMap, const char16_t* appName);
// The system dictionary and its bigram model alone, under its own lock.
bool LoadSysDict(t_error& err, const char16_t* sysDir, const char16_t* userDir);
bool LoadSysDict(t_error& err, uint32_t userId);
// The two corpora from the system folder, then the user dictionary's
// version check with the flag.
bool LoadPyHzUsr(t_error& err, bool flag);
bool LoadPyHz(t_error& err, t_lockerMemSharable& lock, const char16_t* pyPath, const char16_t* hzPath);
// Version and format of the system dictionary that a load would use.
bool GetSysDictInfo(t_error& err, const char16_t* sysDir, const char16_t* userDir, int& version, int& format);

}  // namespace n_convertor

// Attaches the upgraded system dictionary when it is newer than the shipped
// one, else the shipped one; an upgraded file that is unreadable, of an
// unknown format, not newer or failing to attach is deleted.
bool LoadSysDict_inner(t_error& err, t_lockerMemSharable& lock, const char16_t* coreUpPath, const char16_t* corePath);
