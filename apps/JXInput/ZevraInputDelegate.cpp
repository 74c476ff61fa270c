/*
 * Handles the end of the program. It prunes and saves the current engine's user dictionary, then
 * removes the per-user folder if setFlagDeleteUserInfo was called before.
 */
#include "ZevraInputDelegate.h"

#include "ConversionEngine.h"
#include "ZVFolders.h"
#include "ZVPyConversionEngine.h"

#include <QDir>

namespace {
bool g_deleteUserInfo = false;
}

ZevraInputDelegate& ZevraInputDelegate::sharedInstance() {
  static ZevraInputDelegate instance;
  return instance;
}

void ZevraInputDelegate::setFlagDeleteUserInfo() { g_deleteUserInfo = true; }

bool ZevraInputDelegate::DeleteUserInfo() { return QDir(GetUserImPath()).removeRecursively(); }

bool ZevraInputDelegate::applicationShouldTerminate() {
  if (ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine()) {
    engine->remove_fat();
    engine->saveUsrDict();
  }
  // The result of the removal is ignored, so ending is allowed either way.
  if (g_deleteUserInfo) DeleteUserInfo();
  return true;
}
