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
// upper-case hexadecimal characters; empty when neither is readable.
QString machineIdentifier();

// The parsers behind the readers, on the files' text.
QString versionFromOsRelease(const QByteArray& text);
QString modelFromProductName(const QByteArray& text);
QString identifierFromMachineId(const QByteArray& text);

}  // namespace JXMachineInfo
