// The service addresses (JXAddresses) a test sets while it lives; the file
// goes when it ends, so that a later test (in a shuffled order too) does not
// find addresses it did not set, and no window opened later sends a request.
#pragma once

#include "platform/JXAddresses.h"
#include "platform/JXPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace jxtest {

class ScopedAddresses {
 public:
  explicit ScopedAddresses(const QVariantMap& addresses) { set(addresses); }
  ~ScopedAddresses() { QFile::remove(JXAddresses::filePath()); }
  ScopedAddresses(const ScopedAddresses&) = delete;
  ScopedAddresses& operator=(const ScopedAddresses&) = delete;
  // Replaces the addresses (an empty map: none set).
  bool set(const QVariantMap& addresses) {
    QDir().mkpath(QFileInfo(JXAddresses::filePath()).absolutePath());
    m_written = JXPropertyList::writeFile(JXAddresses::filePath(), addresses);
    return m_written;
  }
  bool written() const { return m_written; }

 private:
  bool m_written = false;
};

}  // namespace jxtest
