/*
 * Keeps three process-wide hook pointers in atomics, so that any thread may read them while
 * start-up installs them. When a hook is null, each getter falls back to a default: id 0, the data
 * root plus '/', or an empty refused folder. UserFileIn builds user file names by joining the
 * parts with t_path. It returns an empty path when the folder or name is missing, or when the
 * joined result does not fit.
 */
#include "base/t_userHooks.h"

#include <atomic>

#include "base/ZVos.h"

namespace {

std::atomic<t_userHooks::t_userIdHook> g_idHook{nullptr};
std::atomic<t_userHooks::t_userFolderHook> g_folderHook{nullptr};
std::atomic<t_userHooks::t_userFolderHook> g_refusedFolderHook{nullptr};

// An empty string counts as absent, so empty optional parts are left out of the join and an empty
// folder or name yields no file.
const char16_t* PartOrNull(const char16_t* part) { return part != nullptr && part[0] != 0 ? part : nullptr; }

}  // namespace

uint32_t t_userHooks::GetCurrentUserId() {
  const t_userIdHook hook = g_idHook.load();
  return hook != nullptr ? hook() : 0;
}

std::u16string t_userHooks::GetUserFolder() {
  if (const t_userFolderHook hook = g_folderHook.load()) return hook();
  const char16_t* root = ZVGetAppDataPath();
  // With no data root the folder is empty, and GetUserFile then answers an empty path.
  return root != nullptr ? std::u16string(root) + u'/' : std::u16string();
}

std::u16string t_userHooks::GetRefusedUserFolder() {
  const t_userFolderHook hook = g_refusedFolderHook.load();
  return hook != nullptr ? hook() : std::u16string();
}

t_path t_userHooks::UserFileIn(const char16_t* folder, const char16_t* name, const char16_t* part2,
                               const char16_t* part3) {
  if (PartOrNull(folder) == nullptr || PartOrNull(name) == nullptr) return {};
  const t_path file(folder, name, PartOrNull(part2), PartOrNull(part3));
  return t_path::Fits(file.sz()) ? file : t_path();
}

t_path t_userHooks::GetUserFile(const char16_t* name, const char16_t* part2, const char16_t* part3) {
  // The temporary folder string lives until the end of the full expression, so its c_str stays
  // valid throughout UserFileIn.
  return UserFileIn(GetUserFolder().c_str(), name, part2, part3);
}

bool t_userHooks::NoUserFile(t_error& err, const char16_t* name) {
  // A null name prints as empty; the limit shown is t_path::c_nameUnits.
  return err(u"用户文件%s不可用：没有用户目录，或完整路径过长（须少于%d个字符）", name != nullptr ? name : u"",
             t_path::c_nameUnits);
}

// The getters test for null, so storing null brings back their default answers.
void t_userHooks::SetCurrentUserIdHook(t_userIdHook hook) { g_idHook.store(hook); }

void t_userHooks::SetUserFolderHook(t_userFolderHook hook) { g_folderHook.store(hook); }

void t_userHooks::SetRefusedUserFolderHook(t_userFolderHook hook) { g_refusedFolderHook.store(hook); }
