// The list of on-screen windows (name, owner, bounds) that the input
// controller may consult. The desktop gives an input method no such list,
// so it is always empty here. Any thread.
#pragma once

#include "IMKTypes.h"

#include <QList>

struct IMKWindowInfo {
  QString name;
  QString ownerName;
  IMKRect bounds;
};

namespace IMKWindowList {

inline QList<IMKWindowInfo> onScreenWindows() { return {}; }

}  // namespace IMKWindowList
