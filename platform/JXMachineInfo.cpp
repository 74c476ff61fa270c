/*
 * Reads os-release, the firmware product name and the machine-id files, each capped at 64 KiB, and
 * hands their text to pure parsers that tests can call directly. reportIdentifier derives a
 * per-application id from the machine id through appSpecificIdentifier, keyed by a fixed 16-byte
 * application id, so reports never carry the raw machine id.
 */
#include "JXMachineInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMessageAuthenticationCode>

#include <cctype>

namespace {

QByteArray readSmallFile(const char* path) {
  QFile f(QString::fromLatin1(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // A file that cannot be opened reads as empty, which each parser turns into its own empty or
  // default result.
  return f.read(64 * 1024);
}

// This application's own id: reports carry the machine id derived for it,
// which no other program's derived id reveals or matches.
constexpr unsigned char kReportAppId[16] = {0x36, 0x22, 0x63, 0x5e, 0x33, 0xb6, 0x46, 0x50,
                                            0xbb, 0x51, 0xe5, 0x1c, 0x18, 0x14, 0x89, 0x68};

}  // namespace

namespace JXMachineInfo {

QString versionFromOsRelease(const QByteArray& text) {
  for (const QByteArray& raw : text.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (!line.startsWith("VERSION_ID=")) continue;
    // mid(11) skips "VERSION_ID="; VERSION_ID="22.04" yields 22.04, while a mismatched pair such
    // as "22.04' keeps its quotes.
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

QString appSpecificIdentifier(const QString& machineId, const QByteArray& appId) {
  // The same 32-hex-digit check used for the files guards the fromHex conversion below.
  if (identifierFromMachineId(machineId.toLatin1()).isEmpty()) return {};
  const QByteArray key = QByteArray::fromHex(machineId.toLatin1());
  QByteArray id = QMessageAuthenticationCode::hash(appId, key, QCryptographicHash::Sha256).left(16);
  // These two bytes set the UUID version and variant: 0xA7 at byte 6 becomes 0x47, and 0xFF at
  // byte 8 becomes 0xBF.
  id[6] = static_cast<char>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<char>((id[8] & 0x3F) | 0x80);
  return QString::fromLatin1(id.toHex()).toUpper();
}

QString reportIdentifier() {
  const QString machine = machineIdentifier();
  if (machine.isEmpty()) return {};
  return appSpecificIdentifier(machine, QByteArray(reinterpret_cast<const char*>(kReportAppId), sizeof kReportAppId));
}

}  // namespace JXMachineInfo
