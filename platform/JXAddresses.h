// The web addresses the programs may use, by name: the property list
// addresses.plist in the per-user configuration folder, a dictionary from
// address name to address text. Every name is absent by default, and an
// absent or empty address means the feature that needs it is off: nothing
// is sent or opened. The names are listed in platform/README.md. Plain
// functions, any thread; the file is read at each call.
#pragma once

#include <QString>

namespace JXAddresses {

// The address stored under `name`, with surrounding blanks trimmed; empty
// when the file, the name or a text value is missing.
QString address(const QString& name);

// The path of addresses.plist.
QString filePath();

}  // namespace JXAddresses
