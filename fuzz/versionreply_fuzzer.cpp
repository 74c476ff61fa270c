// The About window's version reply from outside bytes: whatever the bytes,
// the parser returns a map of keys without separators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "apps/JXInput/windows/ZVVersionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QMap<QString, QString> items = ZVParseVersionReply(bytes);
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it.key().contains(QLatin1Char('=')) || it.value().contains(QLatin1Char('='))) std::abort();
  }
  return 0;
}
