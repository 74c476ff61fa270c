// Facts about the machine that the programs report: the system version,
// the hardware model and a stable machine identifier. Plain functions that
// read the system's files at each call; any thread.
#pragma once

#include <QString>

namespace JXMachineInfo {

// VERSION_ID of os-release (/etc/os-release, else /usr/lib/os-release);
// empty when neither says.
QString systemVersion();

// The product name of the firmware tables; "Unknown" when unreadable or empty.
QString hardwareModel();

// The machine identifier (systemd's machine-id, else D-Bus's) as 32
// upper-case hexadecimal characters; empty when neither is readable. It
// must not leave the machine: reports send reportIdentifier().
QString machineIdentifier();

// The identifier the programs' reports carry: derived from the machine
// identifier for this application alone, the same on every run, and
// without a way back to the machine identifier. 32 upper-case hexadecimal
// characters; empty when the machine has no identifier.
QString reportIdentifier();

// The parsers behind the readers, on the files' text.
QString versionFromOsRelease(const QByteArray& text);
QString modelFromProductName(const QByteArray& text);
QString identifierFromMachineId(const QByteArray& text);
// `machineId` (32 hexadecimal characters) derived for the application
// `appId` (16 bytes) as systemd derives application-specific machine ids:
// HMAC-SHA256 keyed by the machine id over the application id, its first
// 16 bytes marked as a version-4 UUID. Empty for a malformed machine id.
QString appSpecificIdentifier(const QString& machineId, const QByteArray& appId);

}  // namespace JXMachineInfo
