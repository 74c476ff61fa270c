// Helpers of the candidate view tests: installed skins in the test's own
// per-user folder, rendering a view offscreen and reading its pixels in the
// views' coordinates.
#pragma once

#include "platform/JXFolders.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/draw/tests/JXDrawTestSupport.h"
#include "ui/candidate/views/JXIMCandidateView.h"
#include "ui/skn/tests/kit/skin_builder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cmath>
#include <functional>

namespace jxviewtest {

// Made first in a fixture, so that the GUI application exists before any
// view of the fixture.
struct GuiAppFirst {
  GuiAppFirst() { jxqt::guiApp(); }
};

// Writes `bytes` as the installed skin `id` (Skin/<id>.skn in the per-user
// folder, which the test program makes private to the test).
inline bool installSkin(const QString& id, const sknkit::Bytes& bytes) {
  const QString folder = JXFolders::userData() + QStringLiteral("/Skin");
  QDir().mkpath(folder);
  return jxdrawtest::writeFile(folder + u'/' + id + QStringLiteral(".skn"),
                               QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

inline bool installSkin(const QString& id, const sknkit::KitSkin& skin) {
  return installSkin(id, sknkit::SkinSkn(sknkit::ContentOf(skin)));
}

// The skin with its background image replaced.
inline sknkit::KitSkin withBackground(sknkit::KitSkin skin, const sknkit::Image& image) {
  skin.dialog.background.image = image;
  skin.dialog.background.png = sknkit::EncodePng(image);
  return skin;
}

// Paints the view at its window size into a clear image through its own
// paint event.
inline QImage render(JXIMCandidateView& view) {
  const JXSize size = view.getWindowSize();
  view.resize(int(size.width), int(size.height));
  QImage image = jxdrawtest::blankImage(int(size.width), int(size.height));
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The pixel holding the point (x, y) of the views' coordinates.
inline QColor at(const QImage& image, double x, double y) {
  return jxdrawtest::pixelAt(image, int(std::floor(x)), int(std::floor(y)));
}

inline QColor rgb(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }
inline QColor rgb(const sknkit::Rgba& c) { return QColor(c.r, c.g, c.b, c.a); }

// `over` at `alpha` on the opaque `under`.
inline QColor blend(const QColor& under, const QColor& over, double alpha) {
  auto mix = [&](int u, int o) { return int(std::lround(u * (1 - alpha) + o * alpha)); };
  return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

// Pixels of the view rectangle `r` for which `match` holds.
inline int countIn(const QImage& image, const JXRect& r, const std::function<bool(const QColor&)>& match) {
  int n = 0;
  for (int y = int(std::floor(r.y)); y < int(std::ceil(r.maxY())); ++y)
    for (int x = int(std::floor(r.x)); x < int(std::ceil(r.maxX())); ++x)
      if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && match(jxdrawtest::pixelAt(image, x, y))) ++n;
  return n;
}

}  // namespace jxviewtest
