// A developer window that shows the PC-skin candidate view with fixed
// content ("测试1" to "测试6", a cloud request running) in the test skin
// folder, and the view that can draw itself and its subviews into a buffer
// when the local notification "updateAnimation" is posted. Nothing in the
// input method opens it: tests and the developer command do. Main thread
// only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QImage>
#include <QWidget>

class ZVCandidatesView2;

class QuickLookAnimationViewDelegate {
 public:
  virtual ~QuickLookAnimationViewDelegate() = default;
  virtual void bufferIsReady() = 0;
};

class QuickLookAnimationView : public QWidget,
                               public ZVCandidateDataSourceProtocol,
                               public ZVCandidateUIDelegateProtocal {
 public:
  explicit QuickLookAnimationView(QWidget* parent = nullptr);
  ~QuickLookAnimationView() override;

  void setDelegate(QuickLookAnimationViewDelegate* delegate) { m_delegate = delegate; }
  ZVCandidatesView2* candidatesView() const { return zvCandView; }

  // Passes the folder to the candidate view and updates it.
  bool loadSkinAtPath(const QString& folder);
  // drawGraphics on the view, then bufferIsReady to the delegate.
  void drawToContext();
  // Draws `view` into the buffer at `offset`, then each of its visible
  // subviews, depth first.
  void drawGraphics(QWidget* view, QPoint offset = {});
  const QImage& buffer() const { return m_buffer; }

  // ZVCandidateDataSourceProtocol, fixed answers.
  QStringList candidates() const override;
  quint32 selectedCandIndex() const override { return 1; }
  QString pinyinText() const override { return QStringLiteral("ce'shi"); }
  quint32 displayCursorLocation() const override { return 5; }
  bool fetchMoreCandidates() const override { return false; }
  int32_t cloudCandidateStatus() const override { return 10; }
  std::optional<Font> userPreferedFont() const override { return Font{QString(), 16}; }
  quint32 candPageSize() const override { return 5; }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  bool singleLineMod() const override { return true; }
  bool pageUp() const override { return true; }
  bool pageDown() const override { return true; }
  QString currentSkinPath() const override { return {}; }

  // ZVCandidateUIDelegateProtocal: logs.
  void commitCandidateAtIndex(int32_t index) override;

 private:
  void setup();

  QuickLookAnimationViewDelegate* m_delegate = nullptr;
  ZVCandidatesView2* zvCandView = nullptr;
  int m_observer = 0;
  QImage m_buffer;
};

class QuickLookTestWindow : public QWidget {
 public:
  // A window with the content rectangle `contentRect` (the system's
  // coordinates) holding a QuickLookAnimationView of the test skin.
  explicit QuickLookTestWindow(const JXRect& contentRect);

  // Makes the window at (60, 20, 400, 150) and shows it as the key window.
  // The caller owns it.
  static QuickLookTestWindow* createAndShowTestWindow();

  QuickLookAnimationView* contentView() const { return m_view; }

 private:
  QuickLookAnimationView* m_view;
};
