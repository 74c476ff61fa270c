#include "base/t_userHooks.h"

#include <atomic>

#include "base/ZVos.h"

namespace {

std::atomic<t_userHooks::t_userIdHook> g_idHook{nullptr};
std::atomic<t_userHooks::t_userFolderHook> g_folderHook{nullptr};
std::atomic<t_userHooks::t_userFolderHook> g_refusedFolderHook{nullptr};

}  // namespace

uint32_t t_userHooks::GetCurrentUserId() {
  const t_userIdHook hook = g_idHook.load();
  return hook != nullptr ? hook() : 0;
}

std::u16string t_userHooks::GetUserFolder() {
  if (const t_userFolderHook hook = g_folderHook.load()) return hook();
  const char16_t* root = ZVGetAppDataPath();
  return root != nullptr ? std::u16string(root) + u'/' : std::u16string();
}

std::u16string t_userHooks::GetRefusedUserFolder() {
  const t_userFolderHook hook = g_refusedFolderHook.load();
  return hook != nullptr ? hook() : std::u16string();
}

void t_userHooks::SetCurrentUserIdHook(t_userIdHook hook) { g_idHook.store(hook); }

void t_userHooks::SetUserFolderHook(t_userFolderHook hook) { g_folderHook.store(hook); }

void t_userHooks::SetRefusedUserFolderHook(t_userFolderHook hook) { g_refusedFolderHook.store(hook); }
