#include "ZVSkinPathHelper.h"

#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_providerMutex;
std::function<std::optional<QFont>()> g_provider;

}  // namespace

ZVSkinPathHelper* ZVSkinPathHelper::defaultHelper() {
  static ZVSkinPathHelper* const helper = new ZVSkinPathHelper();
  return helper;
}

bool ZVSkinPathHelper::fileExistInSkin(const QString& name) const {
  if (pathToSkin_.isNull()) return false;
  return QFileInfo::exists(pathToSkin_ + u'/' + name);
}

std::optional<QFont> ZVSkinCheckPreferedFont() {
  std::function<std::optional<QFont>()> provider;
  {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    provider = g_provider;
  }
  if (!provider) return std::nullopt;
  return provider();
}

void ZVSetSkinPreferedFontProvider(std::function<std::optional<QFont>()> provider) {
  std::lock_guard<std::mutex> lock(g_providerMutex);
  g_provider = std::move(provider);
}
