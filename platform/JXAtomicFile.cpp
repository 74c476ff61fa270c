#include "JXAtomicFile.h"

#include <QFile>
#include <QSaveFile>

namespace JXAtomicFile {

bool write(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes a side file in the same folder, syncs it and renames
  // it over the target on commit; a failed write leaves the target alone.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // The side file takes the target's mode or the default one; what the
  // programs keep is the user's alone.
  if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    f.cancelWriting();
    return false;
  }
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace JXAtomicFile
