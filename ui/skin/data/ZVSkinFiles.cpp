#include "ZVSkinFiles.h"

#include "base/ZVRegularFile.h"
#include "platform/limits/JXDescriptionLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

bool ZVSkinRemovePath(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.isSymLink() || (info.exists() && !info.isDir())) return QFile::remove(path);
  if (info.isDir()) return QDir(path).removeRecursively();
  return true;
}

bool ZVSkinMakePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (info.isDir()) return true;
  if (info.exists() || info.isSymLink()) return false;
  const QString parent = info.absolutePath();
  if (parent != info.absoluteFilePath() && !ZVSkinMakePrivateFolder(parent)) return false;
  return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(path).isDir();
}

bool ZVSkinRenameOver(const QString& from, const QString& to) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  const QFileInfo target(to);
  if (target.isDir() && !target.isSymLink() && QFileInfo(from).isDir()) {
    // Exchanging the two folders puts the new one in place at once; the old
    // one is left under the new one's name and removed.
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_EXCHANGE) == 0) {
      ZVSkinRemovePath(from);
      return true;
    }
    // A file system without the exchange: move the old folder aside first.
    const QString aside = to + QStringLiteral(".old-") + QString::number(::getpid());
    ZVSkinRemovePath(aside);
    if (::rename(dst.constData(), QFile::encodeName(aside).constData()) != 0) return false;
    if (::rename(src.constData(), dst.constData()) != 0) {
      ::rename(QFile::encodeName(aside).constData(), dst.constData());
      return false;
    }
    ZVSkinRemovePath(aside);
    return true;
  }
  return ::rename(src.constData(), dst.constData()) == 0;
}

std::optional<QByteArray> ZVSkinReadDescriptionBytes(const QString& path) {
  // A regular file only, opened without blocking, read to one byte past the
  // limit whatever its size says.
  const ZVFileBytes file =
      ZVReadRegularFile(QFile::encodeName(path).toStdString(), uint64_t(jxlimits::kMaxDescriptionBytes));
  if (file.status != ZVReadStatus::Ok) return std::nullopt;
  return QByteArray(file.bytes.data(), qsizetype(file.bytes.size()));
}
