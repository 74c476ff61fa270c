#include "JXMachineInfo.h"

#include <QFile>
#include <QList>

#include <cctype>

namespace {

QByteArray readSmallFile(const char* path) {
  QFile f(QString::fromLatin1(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(64 * 1024);
}

}  // namespace

namespace JXMachineInfo {

QString versionFromOsRelease(const QByteArray& text) {
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (!line.startsWith("VERSION_ID=")) continue;
    QByteArray v = line.mid(11).trimmed();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return QString::fromUtf8(v);
  }
  return {};
}

QString modelFromProductName(const QByteArray& text) {
  const QString model = QString::fromLatin1(text.left(127)).trimmed();
  return model.isEmpty() ? QStringLiteral("Unknown") : model;
}

QString identifierFromMachineId(const QByteArray& text) {
  const QByteArray id = text.trimmed();
  if (id.size() != 32) return {};
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  return QString::fromLatin1(id).toUpper();
}

QString systemVersion() {
  QByteArray text = readSmallFile("/etc/os-release");
  if (text.isEmpty()) text = readSmallFile("/usr/lib/os-release");
  return versionFromOsRelease(text);
}

QString hardwareModel() { return modelFromProductName(readSmallFile("/sys/class/dmi/id/product_name")); }

QString machineIdentifier() {
  QString id = identifierFromMachineId(readSmallFile("/etc/machine-id"));
  if (id.isEmpty()) id = identifierFromMachineId(readSmallFile("/var/lib/dbus/machine-id"));
  return id;
}

}  // namespace JXMachineInfo
