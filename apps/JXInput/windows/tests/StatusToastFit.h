// Whether a shown status toast holds its text whole, measured with the
// installed fonts: the frame lies on the primary screen, the view fills it,
// and every line of the title, drawn where the view draws it, lies inside
// the frame with the title's right margin to spare; the lines together are
// the title.
#pragma once

#include "apps/JXInput/windows/StatusToast.h"
#include "platform/window/JXScreens.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <gtest/gtest.h>

inline testing::AssertionResult toastShowsWholeText(const StatusToast& toast) {
  const JXRect frame = toast.frame();
  const InputStatusView* view = toast.tipView();
  const QString title = view->title();
  const auto fail = [&]() { return testing::AssertionFailure() << "\"" << title.toStdString() << "\": "; };
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  if (screens.empty()) return fail() << "no screen";
  const JXSize screen = screens.front().frame.size();
  if (frame.x < 0 || frame.y < 0 || frame.x + frame.width > screen.width || frame.y + frame.height > screen.height)
    return fail() << "the frame (" << frame.x << ", " << frame.y << ", " << frame.width << " × " << frame.height
                  << ") leaves the screen of " << screen.width << " × " << screen.height;
  if (view->size() != QSize(int(frame.width), int(frame.height))) return fail() << "the view does not fill the frame";
  const QFontMetricsF metrics(view->titleAttributes().font);
  const JXPoint first = view->drawnTitlePoint();
  const QStringList lines = view->titleLines();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const double right = first.x + metrics.horizontalAdvance(lines[i]);
    const double bottom = first.y - double(i) * metrics.height();
    if (right > frame.width - InputStatusView::kTitleRightMargin)
      return fail() << "line " << i << " (\"" << lines[i].toStdString() << "\") ends at " << right << " in a frame "
                    << frame.width << " wide";
    if (bottom < 0 || bottom + metrics.height() > frame.height)
      return fail() << "line " << i << " lies at " << bottom << " in a frame " << frame.height << " high";
  }
  static const QRegularExpression space(QStringLiteral("\\s"));
  if (lines.join(QString()).remove(space) != QString(title).remove(space))
    return fail() << "the lines shown are \"" << lines.join(u'|').toStdString() << "\"";
  return testing::AssertionSuccess();
}
