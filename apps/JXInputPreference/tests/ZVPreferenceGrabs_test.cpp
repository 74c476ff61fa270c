// Pictures of the panes and windows, written to the build tree's
// tests/preference_grabs for a person to look at. The test checks only that
// each picture has the window's size and is not blank.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZVAbout.h"
#include "apps/JXInputPreference/ZVAuthorize.h"
#include "apps/JXInputPreference/ZVAutoEngSet.h"
#include "apps/JXInputPreference/ZVPreferenceController.h"
#include "apps/JXInputPreference/ZVUpdateDetail.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zvpref;

namespace {

// More than one colour: something was drawn.
bool drawn(const QImage& image) {
  if (image.isNull()) return false;
  // Samples every third pixel in each direction against the top-left one, so a 300 x 200 picture
  // is checked at 100 x 67 points; a null picture counts as blank.
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return true;
  return false;
}

void grabAndCheck(QWidget* w, const QString& name) {
  w->show();
  // Lets the shown window lay out and paint before it is grabbed.
  QCoreApplication::processEvents();
  const QImage image = w->grab().toImage();
  // The grab is in device pixels: at a ratio of 2, a 480 x 400 window gives a 960 x 800 image,
  // which divides back to the window's size.
  EXPECT_EQ(image.size() / image.devicePixelRatio(), w->size()) << name.toStdString();
  EXPECT_TRUE(drawn(image)) << name.toStdString();
  preftest::grab(w, name);
}

TEST(ZVPreferenceGrabs, PanesAndWindows) {
  preftest::BusLock lock;
  jxqt::guiApp();
  JXScopedManualScheduler scheduler;
  ZevraPreferenceAppDelegate delegate;
  // A handler that does nothing, so an exit the delegate asks for ends nothing here.
  delegate.exitHandler = [](int) {};
  delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference"), QStringLiteral("-ZVPreferences")});
  auto* prefs = static_cast<ZVPreferenceController*>(delegate.window(kPreferencesWindow));
  ASSERT_NE(prefs, nullptr);
  const char* const names[] = {"general", "keys", "appearance", "dictionaries", "advanced", "icloud"};
  // Pane numbers index `names`, so the two lists must stay the same length.
  for (int pane : {0, 1, 2, 3, 4, 5}) {
    prefs->showPane(pane);
    grabAndCheck(prefs, QStringLiteral("pane-%1-%2").arg(pane).arg(QString::fromLatin1(names[pane])));
  }
  auto* list = new ZVAutoEngSet(&delegate, nullptr);
  grabAndCheck(list, QStringLiteral("english-list"));
  list->close();

  ZVAbout about(&delegate);
  grabAndCheck(&about, QStringLiteral("about"));
  // Each round writes the mode and version into the preference set before building its dialog, so
  // each picture shows its own mode.
  for (const char* mode : {"UpdateByPkg", "Silent"}) {
    delegate.preDict().insert(QStringLiteral("UpdateMode"), QString::fromLatin1(mode));
    delegate.preDict().insert(QStringLiteral("UpdateVersion"), QStringLiteral("2.0.0.1"));
    ZVUpdateDetail update(&delegate);
    grabAndCheck(&update, QStringLiteral("update-") + QString::fromLatin1(mode));
  }
  ZVAuthorize prompt(&delegate);
  grabAndCheck(&prompt, QStringLiteral("authorize"));
}

}  // namespace
