// Replacing a file whole: the bytes go to a side file beside the target,
// which is flushed to disk and renamed over the target, so readers see the
// old or the new file and never a part. Plain functions, any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace JXAtomicFile {

// Writes `bytes` as the new content of `path`, mode 0600; the folder must
// exist.
// False (and the target untouched) when any step fails.
bool write(const QString& path, const QByteArray& bytes);

}  // namespace JXAtomicFile
