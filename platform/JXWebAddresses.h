// Named web addresses of the maker's site and services. Each comes from
// the property list addresses.plist in the per-user configuration folder
// (a dictionary of name to address); every name is absent, so empty, by
// default, and an empty address means the feature is off (nothing is
// opened or sent). The names are listed in platform/README.md. Any thread;
// the file is read at each call.
#pragma once

#include <QString>

namespace JXWebAddresses {

// The address named `name`, trimmed; empty when unset.
QString address(const QString& name);

}  // namespace JXWebAddresses
