// Helpers of the tests of the skinned candidate parts: the GUI application
// made before any view, a white host widget to render views on, and the
// fakes of a data source, a delegate and a drag session that record what
// the views send.
#pragma once

#include "platform/draw/tests/JXDrawTestSupport.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "ui/candidate/parts/ZVCandDragSession.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"
#include "ui/candidate/protocols/ZVCandidateDelegateProtocol.h"

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace jxpartstest {

// Made first in a fixture, so that the GUI application exists before any
// view of the fixture.
struct GuiAppFirst {
  GuiAppFirst() { jxqt::guiApp(); }
};

// A plain widget filled white, the parent of the views under test.
inline void paintWhite(QWidget& host) {
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, Qt::white);
  host.setPalette(palette);
}

// Renders `widget` with its children into a white image of its size.
inline QImage renderWhite(QWidget& widget) {
  QImage image = jxdrawtest::blankImage(widget.width(), widget.height(), Qt::white);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// A data source of plain values.
class FakeSource : public ZVCandidateDataSourceProtocol {
 public:
  QStringList list;
  quint32 selected = 0;
  quint32 pageSize = 5;
  int32_t cloud = 0;
  QString pinyin;
  quint32 cursor = 0;
  std::optional<int32_t> emoji, contact;
  // Answers canRemoveCandidateAtIndx only when set; a place in `removable`
  // answers true.
  bool answersRemove = false;
  QList<int> removable;
  mutable int removeAsks = 0;

  explicit FakeSource(int count = 0) {
    for (int i = 0; i < count; ++i) list << QStringLiteral("c%1").arg(i);
  }
  QStringList candidates() const override { return list; }
  quint32 selectedCandIndex() const override { return selected; }
  QString pinyinText() const override { return pinyin; }
  quint32 displayCursorLocation() const override { return cursor; }
  bool fetchMoreCandidates() const override { return false; }
  int32_t cloudCandidateStatus() const override { return cloud; }
  std::optional<Font> userPreferedFont() const override { return std::nullopt; }
  quint32 candPageSize() const override { return pageSize; }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  bool singleLineMod() const override { return true; }
  bool pageUp() const override { return false; }
  bool pageDown() const override { return false; }
  QString currentSkinPath() const override { return {}; }
  std::optional<bool> canRemoveCandidateAtIndx(int32_t index) const override {
    if (!answersRemove) return std::nullopt;
    ++removeAsks;
    return removable.contains(index);
  }
  std::optional<int32_t> contactCandidateIndex() const override { return contact; }
  std::optional<int32_t> emojiCandidateIndex() const override { return emoji; }
};

// Records every report of the candidate rows.
class RecordingDelegate : public ZVCandidateDelegateProtocol {
 public:
  QList<int> selected, prepared, closedTips;
  QList<std::pair<JXRect, int>> tips;
  int submits = 0;
  std::optional<bool> canPageUp, canPageDown;
  void selecteCandidateAtIndex(int32_t index) override { selected << index; }
  void setCanPageUp(bool can) override { canPageUp = can; }
  void setCanPageDown(bool can) override { canPageDown = can; }
  void prepareDeleteWordAtIndex(int32_t place) override { prepared << place; }
  void submitDeleteWord() override { ++submits; }
  bool showCandidateTips(const JXRect& rect, int32_t place) override {
    tips << std::pair{rect, place};
    return true;
  }
  bool closeCandidateTipsAtIndex(int32_t place) override {
    closedTips << place;
    return true;
  }
};

// A drag session that drops at a point chosen by the test, and records the
// drag and the puffs; installed for its lifetime.
class FakeDragSession : public ZVCandDragSession {
 public:
  struct Drag {
    QStringList formats;
    QByteArray data;
    QImage image;
    JXPoint origin;
    double rowOpacityDuringDrag = -1;
    long windowLevelDuringDrag = 0;
  };
  JXPoint dropAt;
  std::vector<Drag> drags;
  std::vector<std::pair<JXPoint, JXSize>> poofs;
  // Called while the drag runs (the row's opacity, the window's level).
  std::function<void(Drag&)> during;

  FakeDragSession() { ZVCandDragSession::setCurrent(this); }
  ~FakeDragSession() override { ZVCandDragSession::setCurrent(nullptr); }
  FakeDragSession(const FakeDragSession&) = delete;
  FakeDragSession& operator=(const FakeDragSession&) = delete;

  JXPoint runDrag(QWidget& source, std::unique_ptr<QMimeData> data, const QImage& image, JXPoint origin) override {
    (void)source;
    Drag drag{data->formats(), data->data(data->formats().value(0)), image, origin};
    if (during) during(drag);
    drags.push_back(std::move(drag));
    return dropAt;
  }
  void showPoof(JXPoint screenPoint, JXSize size) override { poofs.emplace_back(screenPoint, size); }
};

}  // namespace jxpartstest
