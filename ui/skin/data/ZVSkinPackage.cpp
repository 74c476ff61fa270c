// Installing and unpacking skin packages with the system's zip and unzip.
#include "ZVSkinData.h"
#include "ZVSkinFiles.h"
#include "platform/JXFolders.h"
#include "platform/JXProcess.h"
#include "platform/JXPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Neither tool reads anything from the user; one that has not ended by then
// is stopped rather than holding the caller for ever.
constexpr int kToolTimeoutMs = 5 * 60 * 1000;

const QString kDomain = QStringLiteral("InstallSkin");
const QString kErrorKey = QStringLiteral("installError");

ZVSkinError installError(int64_t code, const QString& text) {
  return ZVSkinError::make(kDomain, code, kErrorKey, text);
}

// A Flash skin begins with the bytes "Skin"; a shorter file is none.
bool isFlashSkin(const QString& package) {
  QFile f(package);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(4) == QByteArrayLiteral("Skin");
}

// The first entry of `folder` named "skin.plist" in any letter case; only the
// folder's own entries are looked at.
QString descriptionIn(const QString& folder) {
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : entries)
    if (name.compare(QStringLiteral("skin.plist"), Qt::CaseInsensitive) == 0) return folder + u'/' + name;
  return QString();
}

bool hasSupportedProtocol(const QString& skinFolder) {
  const QString file = descriptionIn(skinFolder);
  if (file.isEmpty()) return false;
  const std::optional<QByteArray> bytes = ZVSkinReadDescriptionBytes(file);
  if (!bytes) return false;
  const auto value = JXPropertyList::fromData(*bytes);
  if (!value || value->typeId() != QMetaType::QVariantMap) return false;
  const QVariant addit = value->toMap().value(QStringLiteral("AdditionalInfo"));
  if (addit.typeId() != QMetaType::QVariantMap) return false;
  const QVariant protocol = addit.toMap().value(QStringLiteral("ProtocolVersion"));
  return protocol.typeId() == QMetaType::QString && protocol.toString() == QStringLiteral("1.0.0");
}

// Removes the folders left in the installer's temporary folder; files stay.
void cleanInstallTemporaries() {
  const QString cross = JXFolders::crossProcess();
  if (cross.isEmpty()) return;
  const QString tmp = cross + QStringLiteral("/com.zevra.pinyin.tmp.skin");
  if (QFileInfo(tmp).isSymLink() || !QFileInfo(tmp).isDir()) return;
  const QStringList folders = QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : folders) ZVSkinRemovePath(tmp + u'/' + name);
}

// Paths handed to the tools are absolute, so that none is read as an option.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

ZVSkinPackageTools& ZVSkinPackageToolPaths() {
  static ZVSkinPackageTools tools;
  return tools;
}

int ZVSkinFileUtility::zipFile(const QString& source, const QString& archive) {
  const auto r =
      JXProcess::run(ZVSkinPackageToolPaths().zip,
                     {absolute(archive), QStringLiteral("-r"), QStringLiteral("-q"), absolute(source)}, kToolTimeoutMs);
  return r.finished ? r.exitCode : -1;
}

int ZVSkinFileUtility::unzipFile(const QString& archive, const QString& dest) {
  const auto r =
      JXProcess::run(ZVSkinPackageToolPaths().unzip,
                     {QStringLiteral("-u"), QStringLiteral("-d"), absolute(dest), absolute(archive)}, kToolTimeoutMs);
  return r.finished ? r.exitCode : -1;
}

QString ZVSkinFileUtility::tmpPathFromZSF(const QString& package) {
  const QString cross = JXFolders::crossProcess();
  if (cross.isEmpty()) return QString();
  const QString fileName = QFileInfo(package).fileName();
  const QString name = fileName.left(fileName.indexOf(u'.') < 0 ? fileName.size() : fileName.indexOf(u'.'));
  const QString parent = cross + QStringLiteral("/com.zevra.pinyin.zsf/");
  ZVSkinMakePrivateFolder(parent);
  ZVSkinMakePrivateFolder(parent + name);
  return parent + name;
}

bool ZVSkinFileUtility::unzipSkinFile(const QString& package, const QString& dest, const QString& type,
                                      ZVSkinError* error) {
  ZVSkinRemovePath(dest);
  ZVSkinMakePrivateFolder(dest);
  if (type == QStringLiteral("zsf")) return unzipFile(package, dest) == 0;
  if (type != QStringLiteral("mzsf")) return false;

  const QString inner = dest + QStringLiteral("/Skin");
  const QString tmp = dest + QStringLiteral("/Tmp");
  ZVSkinRemovePath(inner);
  ZVSkinRemovePath(tmp);
  if (unzipFile(package, dest) != 0) return false;
  // The inner archive must be a file; a folder of that name is no archive.
  if (QFileInfo(inner).isFile() && !QFileInfo(inner).isSymLink() && unzipFile(inner, tmp) == 0) {
    ZVSkinRemovePath(inner);
    if (QFile::rename(tmp, inner)) return true;
  }
  ZVSetSkinError(error, installError(1007, QStringLiteral("皮肤不完整")));
  ZVSkinRemovePath(dest);
  return false;
}

bool ZVSkinFileUtility::installSkin(const QString& package, int64_t flag, const QString& dest, ZVSkinError* error) {
  cleanInstallTemporaries();
  const QFileInfo info(package);
  if (!info.exists() || info.isDir()) return false;
  if (isFlashSkin(package)) {
    ZVSetSkinError(error, installError(1001, QStringLiteral("暂不支持Flash皮肤")));
    return false;
  }
  const QString type = info.suffix();
  if (type != QStringLiteral("zsf") && type != QStringLiteral("mzsf")) return false;

  // Unpacked beside the destination, so that putting it in place is a rename
  // on the same file system.
  const QFileInfo target(dest);
  if (!ZVSkinMakePrivateFolder(target.absolutePath())) return false;
  QTemporaryDir fresh(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  if (!fresh.isValid()) return false;
  const QString staging = fresh.path();
  if (!unzipSkinFile(package, staging, type, error)) return false;
  if (type == QStringLiteral("mzsf") && !hasSupportedProtocol(staging + QStringLiteral("/Skin"))) {
    ZVSetSkinError(error, installError(1005, QStringLiteral("不支持当前的皮肤")));
    return false;
  }
  const QVariantMap active{{QStringLiteral("active"), QString::number(flag)}};
  if (!JXPropertyList::writeFile(staging + QStringLiteral("/active.plist"), active)) return false;
  if (target.exists() || target.isSymLink()) {
    if (!target.isDir() || target.isSymLink()) ZVSkinRemovePath(dest);
  }
  return ZVSkinRenameOver(staging, target.absoluteFilePath());
}
