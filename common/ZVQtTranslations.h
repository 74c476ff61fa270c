// Qt's own texts (the buttons and labels of its file, font and message
// dialogs) in the user's language: the qtbase translation of the locale,
// read from the folder of Qt's translations (Debian's
// qt6-translations-l10n). Main thread.
#pragma once

#include <QLocale>

// Installs on the application the qtbase translation of `locale` (the
// default locale: the user's, unless the program set another), in place
// of the one this function installed before. False when Qt has none for it
// (its texts then stay English).
bool ZVInstallQtTranslation(const QLocale& locale = QLocale());
