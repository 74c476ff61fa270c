// The table of installed input sources: every input method, input mode and
// keyboard layout the desktop offers, enabled or not, with its localized
// name and icon. The registry (JXInputSources) knows only which ids are
// enabled and current; this table says what each id is. Read from
// installedInputSources.plist in the resources at each call. Any thread.
#pragma once

#include <QString>

#include <vector>

namespace JXInstalledInputSources {

inline const QString kTypeKeyboardLayout = QStringLiteral("TISTypeKeyboardLayout");
inline const QString kTypeInputMethod = QStringLiteral("TISTypeKeyboardInputMethodModeEnabled");
inline const QString kTypeInputMode = QStringLiteral("TISTypeKeyboardInputMode");

struct Source {
  QString id;             // "com.apple.keylayout.US", "com.kelvane.inputmethod.JXInput" ...
  QString type;           // one of the three types above
  QString parent;         // an input mode's input method; empty otherwise
  QString localizedName;  // "美国", "JX拼音" ...
  QString iconPath;       // an absolute image path, or empty
  QString xkbLayout;      // a keyboard layout's XKB layout ("us", "de(nodeadkeys)" ...)
};

// The table in its file's order; empty when the file is missing or bad.
std::vector<Source> installed();

// The keyboard layouts of the table, in order.
std::vector<Source> keyboardLayouts();

}  // namespace JXInstalledInputSources
