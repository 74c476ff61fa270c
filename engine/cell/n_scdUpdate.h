// The cell-dictionary update: brings ruzu_ext.bin of a user folder in line
// with its cell dictionaries. Makes sure the folder has its lists (copying
// the shipped defaults on first use), converts version-1 lists, resolves the
// build set, builds ruzu_ext.bin with its build record scdlist_version.ini,
// and stamps the time of the change. Runs on a worker thread of the input
// method or synchronously in the caller's thread; one run at a time per user
// folder, across threads and processes, through the cell-dictionary lock.
#pragma once

#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "base/t_str.h"

class i_scdUpdateDelegate;

namespace n_scd {

// The whole update of the current user on a worker thread: starts what it
// needs, updates, and tells the delegate (may be null) when it succeeded.
// A failed start sets bit 8 of the kernel result. Returns 0.
int Main_UpdateScd(i_scdUpdateDelegate* delegate);
// Starts the engine facilities the update needs; userId receives the
// current user (all bits set when there is none).
bool InitForScdReg(t_error& err, uint32_t& userId);
// One update of a folder (null: the current user's).
bool UpdateScd(t_error& err, const char16_t* folder);
bool UpdateExt(t_error& err, const char16_t* folder);
// First-use set-up of the current user's folder from the system folder.
bool CreateDefault(t_error& err);
// Gives the extension dictionary its builder (the cell-dictionary merger)
// and its update (UpdateScd of the current user). Idempotent; the engine's
// start and every build call it.
void InstallExtDictBuilder();
// Builds ruzu_ext.bin of the folder from the dictionary files and writes
// the build record.
bool Build(t_error& err, const std::vector<t_str>& paths, const char16_t* folder);

}  // namespace n_scd
