/*
 * Hosts the emoji panel plug-in and cuts and draws the emoji popup's background. A single
 * process-wide record holds the lazily loaded plug-in, the source tag of the open panel and two
 * notification registrations. Opening sets the tag and registers handlers for the plug-in's commit
 * and close notices. A commit counts the pick by that tag, closes the panel and reposts the emoji
 * under the app's own commit notice. The background is a nine-piece image cut once from
 * "emoji_window_rect" and stretched to any size on request.
 */
#include "ZVEmojiUtil.h"

#include "ZVPlugInInterface.h"
#include "ZVPlugInLoader.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "platform/JXNotificationCenter.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "platform/imk/IMKTextClient.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <memory>

namespace {

// The host's record of the plug-in: the instance, the source tag of the
// open panel and the two observer registrations made while it is open.
struct PanelRecord {
  // Loaded by getEmojiPanelBundle and owned here; it is deleted only by forgetPlugInForTesting.
  std::unique_ptr<ZVEmojiPanelPlugIn> instance;
  // Set only when the plug-in exists and the panel opens, so its presence is the open state.
  std::optional<QString> source;
  // Zero means no registration. removeObservers relies on that to skip removal.
  int commitToken = 0;
  int closeToken = 0;
};

PanelRecord& panelRecord() {
  // A function-local static gives one record for the process, built on first use.
  static PanelRecord r;
  return r;
}

void removeObservers(PanelRecord& r) {
  JXNotificationCenter& centre = JXNotificationCenter::defaultCenter();
  if (r.commitToken != 0) centre.removeObserver(r.commitToken);
  if (r.closeToken != 0) centre.removeObserver(r.closeToken);
  // Zeroed so that a second call removes nothing twice.
  r.commitToken = r.closeToken = 0;
}

// The nine background pieces, column by column like the drawing toolbox's
// nine parts: 0 bottom-left, 1 left edge, 2 top-left, 3 bottom edge,
// 4 centre, 5 top edge, 6 bottom-right, 7 right edge, 8 top-right.
std::array<QImage, 9>& pieces() {
  // Filled by build. The pieces stay null images until build has succeeded.
  static std::array<QImage, 9> p;
  return p;
}
// Set only after the source image loads, so a missing image is looked for again on each build.
bool g_built = false;

// Corner size in points, used both for cutting the source and for drawing the output.
constexpr double kCorner = 10;

}  // namespace

ZVEmojiPanelPlugIn* ZVEmojiUtil::getEmojiPanelBundle() {
  PanelRecord& r = panelRecord();
  // While no plug-in is found the instance stays null, so the load is tried again on each call.
  if (!r.instance)
    r.instance.reset(
        static_cast<ZVEmojiPanelPlugIn*>(ZVLoadPlugIn(QStringLiteral("ZVEmojiPanelBundle"), kZVEmojiPanelInterfaceId)));
  return r.instance.get();
}

std::optional<QString> ZVEmojiUtil::source() { return panelRecord().source; }

void ZVEmojiUtil::openEmojiPanel(const QString& source) {
  ZVEmojiPanelPlugIn* panel = getEmojiPanelBundle();
  PanelRecord& r = panelRecord();
  // Returns before counting, so a repeated open while the panel is open is not counted.
  if (r.source) return;  // open already
  // Without a plug-in the tag is never set, so the panel never counts as open and every later call
  // counts `source` again.
  if (panel != nullptr) r.source = source;
  ZVStatistician::sharedInstance().addCountByKey(source);
  if (panel == nullptr) return;

  JXPoint at;
  if (IMKTextClient* client = ZevraInputController::getCurrentSender()) {
    const IMKRect caret = client->caretRect();
    at = {caret.x, caret.y};
  }
  // Placed at the origin of the caret rectangle, or at the default point when there is no current
  // client.
  panel->openAtPosition(at.x, at.y);

  JXNotificationCenter& centre = JXNotificationCenter::defaultCenter();
  // The handlers capture nothing and call the static functions. Their tokens are kept so that
  // closing can remove them.
  r.commitToken =
      centre.addObserver(zvnotice::kEmojiPanelCommit, [](const JXNotification& n) { ZVEmojiUtil::commitEmoji(n); });
  r.closeToken =
      centre.addObserver(zvnotice::kEmojiPanelClose, [](const JXNotification&) { ZVEmojiUtil::closeEmojiPanel(); });
}

void ZVEmojiUtil::closeEmojiPanel() {
  ZVEmojiPanelPlugIn* panel = getEmojiPanelBundle();
  PanelRecord& r = panelRecord();
  // When the plug-in refuses to close, the tag and the handlers stay, and the panel remains open.
  if (panel == nullptr || !r.source || !panel->canClose()) return;
  // Handlers are removed first, so notices the plug-in posts from now on no longer reach this
  // host.
  removeObservers(r);
  r.source.reset();
  panel->close();
}

void ZVEmojiUtil::commitEmoji(const JXNotification& note) {
  static const struct {
    const char* source;
    const char* commit;
  } kCommitCounters[] = {{"emoup3", "emoup4"}, {"emoup5", "emoup6"}, {"emoup7", "emoup8"}};
  // The tag is read before closeEmojiPanel clears it. Swapping these steps would lose the pick
  // count.
  if (const std::optional<QString> tag = panelRecord().source)
    for (const auto& c : kCommitCounters)
      if (*tag == QLatin1String(c.source)) ZVStatistician::sharedInstance().addCountByKey(QLatin1String(c.commit));
  closeEmojiPanel();

  QVariantMap info;
  // When the notice carries no emoji, the commit is still posted, with an empty userInfo.
  const auto emoji = note.userInfo.constFind(zvnoticekey::kEmojiPanelCommit);
  if (emoji != note.userInfo.constEnd()) info.insert(zvnoticekey::kCommitEmoji, emoji->toString());
  JXNotificationCenter::defaultCenter().post({zvnotice::kCommitEmoji, QString(), info});
}

// Handlers go first, then the tag, then the instance is deleted. This leaves nothing registered
// that points at a deleted panel.
void ZVEmojiUtil::forgetPlugInForTesting() {
  PanelRecord& r = panelRecord();
  removeObservers(r);
  r.source.reset();
  r.instance.reset();
}

void ZVEmojiUtil::build() {
  if (g_built) return;
  const QImage image = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_window_rect"));
  if (image.isNull()) return;
  g_built = true;
  // d is pixels per point. Areas are in points and are scaled by d to pixel rectangles; for
  // example, a 10-point corner at d = 2 is cut as 20×20 pixels.
  const double d = image.devicePixelRatio();
  const JXSize size = JXImagePointSize(image);
  // Sizes are floored so that the edge and centre widths (w - 20, h - 20) stay whole points.
  const double w = std::floor(size.width), h = std::floor(size.height);
  // Source areas in image points, origin at the bottom left.
  const std::array<JXRect, 9> areas = {{
      {0, 0, kCorner, kCorner},                              // bottom-left
      {0, kCorner, kCorner, h - 2 * kCorner},                // left edge
      {0, h - kCorner, kCorner, kCorner},                    // top-left
      {kCorner, 0, w - 2 * kCorner, kCorner},                // bottom edge
      {kCorner, kCorner, w - 2 * kCorner, h - 2 * kCorner},  // centre
      {kCorner, h - kCorner, w - 2 * kCorner, kCorner},      // top edge
      {w - kCorner, 0, kCorner, kCorner},                    // bottom-right
      {w - kCorner, kCorner, kCorner, h - 2 * kCorner},      // right edge
      {w - kCorner, h - kCorner, kCorner, kCorner},          // top-right
  }};
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const JXRect& a = areas[i];
    // Copied pixel for pixel; Qt's rows run from the top.
    const QRectF q = JXToQt(a, size.height);
    QImage piece =
        image.copy(QRect(static_cast<int>(std::lround(q.x() * d)), static_cast<int>(std::lround(q.y() * d)),
                         static_cast<int>(std::lround(q.width() * d)), static_cast<int>(std::lround(q.height() * d))));
    // The piece keeps the source density, so the canvas draws it at its point size.
    piece.setDevicePixelRatio(d);
    pieces()[i] = piece;
  }
}

QImage ZVEmojiUtil::getBGImageWithSize(JXSize size) {
  build();
  const int scale = ZVDrawingUtils::pixelScale();
  // Rounded up so that fractional point sizes are fully covered; for example, 100.5 points at
  // scale 2 gives 201 pixels.
  QImage out(static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale)),
             QImage::Format_ARGB32_Premultiplied);
  // A zero or negative size gives a null image, which is returned as it is.
  if (out.isNull()) return out;
  out.setDevicePixelRatio(scale);
  out.fill(Qt::transparent);
  // When the pieces could not be cut, the caller gets a transparent image of the right size.
  if (!g_built) return out;
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The canvas uses y-up coordinates over size.height, matching the bottom-left origin of the
  // piece layout.
  JXCanvas canvas(painter, size.height);
  // Corners keep 10 points, edges stretch along one axis, the centre along
  // both.
  const double xs[3] = {0, kCorner, size.width - kCorner};
  const double ws[3] = {kCorner, size.width - 2 * kCorner, kCorner};
  const double ys[3] = {0, kCorner, size.height - kCorner};
  const double hs[3] = {kCorner, size.height - 2 * kCorner, kCorner};
  for (int i = 0; i < 9; ++i) {
    // The index splits as in the piece order: i / 3 is the column and i % 3 the row. For example,
    // i = 5 is column 1, row 2, so the top edge goes at (10, h - 10) with width w - 20.
    const int col = i / 3, row = i % 3;
    // Pieces with no room are skipped; for example, an image narrower than 20 points draws no
    // middle column.
    if (ws[col] <= 0 || hs[row] <= 0 || pieces()[i].isNull()) continue;
    canvas.drawImage(pieces()[i], {xs[col], ys[row], ws[col], hs[row]});
  }
  return out;
}
