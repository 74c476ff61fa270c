/*
 * Applies a skin to the views the loader holds, skipping any null view slot. A JX skin only passes
 * its identifier on. A folder load picks the Mac layout when a "Skin" subfolder exists and the PC
 * layout otherwise, checks that the description file is there, and builds one source loader for
 * the folder it searched. Each view gets its part of the skin with that loader's raw pointer, and
 * m_sourceLoader then keeps the loader alive.
 */
#include "ZVSkinLoader.h"

#include "ZVSkinSetting.h"
#include "ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Allocated on the first call and never deleted, so the returned reference stays valid for the
// rest of the process.
ZVSkinLoader& ZVSkinLoader::defaultLoader() {
  static ZVSkinLoader* loader = new ZVSkinLoader;
  return *loader;
}

bool ZVSkinLoader::loadJXSkinWithID(const QString& skinID) {
  // Only the exact black identifier makes setIsWhiteGrow false; every other identifier, an empty
  // one included, makes it true.
  if (m_hummingView != nullptr) m_hummingView->setIsWhiteGrow(skinID != QLatin1String(kBlackSkinID));
  if (m_candiView != nullptr) m_candiView->setJXSkinWithID(skinID);
  return true;
}

namespace {

// Whether `folder` directly holds an entry named `name` in any letter case
// (a file or a folder alike).
bool holdsEntry(const QString& folder, const QString& name) {
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

bool ZVSkinLoader::loadSkinAtPath(const QString& path, ZVSkinError* error, bool versionCheck) {
  // An empty path or a non-directory fails here and leaves `error` untouched.
  if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
  const QString macFolder = path + QStringLiteral("/Skin");
  const bool mac = QFileInfo(macFolder).isDir();
  const QString searchFolder = mac ? macFolder : path;
  // A PC skin is found by the entry its reader reads ("SKIN.INI" too).
  const bool found = mac ? holdsEntry(searchFolder, QStringLiteral("skin.plist"))
                         : !ZVFindSkinIni(QFile::encodeName(searchFolder).toStdString()).empty();
  if (!found) {
    ZVSetSkinError(error,
                   ZVSkinError::make(QStringLiteral("LoadSkinErr"), 1010, QString(), QString::fromUtf8("皮肤不完整")));
    return false;
  }
  // Every failure path returns before this point, so a failed load leaves the previous source
  // loader current.
  auto sourceLoader = std::make_shared<ZVSkinSourceLoader>(searchFolder);
  if (!mac) {
    // The record is large (256 buttons per scheme): kept off the stack.
    auto setting = std::make_unique<_ZVSkinSetting>();
    static_cast<ZVSkinSetting&>(*setting) = ZVReadSkinSettingAtPath(QFile::encodeName(path).toStdString());
    if (m_candiView != nullptr) m_candiView->setPcSkin(*setting, sourceLoader.get());
    if (m_hummingView != nullptr) m_hummingView->setHummingNodes({}, nullptr);
    if (m_notifView != nullptr) m_notifView->setBannerData(nullptr, {}, nullptr);
    m_sourceLoader = std::move(sourceLoader);
    return true;
  }
  ZVSkinError readError;
  std::shared_ptr<ZVSkinData> data = ZVSkinFileUtility::initSkinFile(searchFolder, &readError, versionCheck);
  if (!data) {
    // The reader's error is copied only when it names a domain; otherwise `error` is left as it
    // was.
    if (!readError.domain.isEmpty()) ZVSetSkinError(error, readError);
    return false;
  }
  if (m_candiView != nullptr) m_candiView->setMacSkin(data->candViewNode.get(), sourceLoader.get());
  if (m_hummingView != nullptr) m_hummingView->setHummingNodes(data->hummingArr, sourceLoader.get());
  if (m_notifView != nullptr) m_notifView->setBannerData(data->bannerNode, data->growlArr, sourceLoader.get());
  m_sourceLoader = std::move(sourceLoader);
  return true;
}
