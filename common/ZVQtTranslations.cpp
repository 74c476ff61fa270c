/*
 * Swaps the application's qtbase translator, tracking the one it installed in a guarded pointer
 * that clears itself if the translator is deleted elsewhere.
 */
#include "ZVQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool ZVInstallQtTranslation(const QLocale& locale) {
  static QPointer<QTranslator> installed;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed.data();
  }
  // The earlier translator is already gone here, so a failed load leaves none installed.
  auto* translator = new QTranslator(app);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}
