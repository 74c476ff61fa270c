// Property lists from outside bytes: the per-user state and settings files
// are read through JXPropertyList. Whatever the bytes, the reader returns a
// value or nothing; a value it returns can be written back.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "platform/JXPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<QVariant> value = JXPropertyList::fromData(bytes);
  if (value.has_value()) (void)JXPropertyList::toXml(*value);
  return 0;
}
