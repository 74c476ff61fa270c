// The candidate window: a borderless, clear window at the caret of the
// client that carries the candidate view (a JXAdaptCandidatesView fed by
// the data source). It keeps itself inside the visible part of the screen
// holding the caret, hangs below the caret line or, without room there,
// stands on top of it, floats at the input method's window level (raised
// to a client's higher level) and asks the skin loader to restyle its view.
// The facade (CandidatesWindow) makes the one window and drives it; the
// window also serves as a ZVPageDisplay, so a session that shows pages
// through that interface can reach it too. Main thread only.
#pragma once

#include "ZVPageDisplay.h"
#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScreens.h"
#include "ui/candidate/views/JXAdaptCandidatesView.h"

#include <QFont>
#include <QSizeF>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class IMKTextClient;

// What placing the window depends on, all in the system's coordinates.
struct ZVCandidatePlacementInput {
  JXSize viewSize;                    // the content view's size after its update
  JXPoint anchor;                     // the view's offset of the window from the caret point
  JXRect caretLine;                   // the caret line rectangle the client reports
  std::vector<JXScreenInfo> screens;  // the primary screen first
  bool visible = false;               // the window is shown now
  JXPoint currentOrigin;              // its origin now
  long currentLevel = 0;              // its level now
  long clientLevel = 0;               // the client window's level
};

struct ZVCandidatePlacement {
  bool show = false;  // false: an empty view; nothing moves or shows
  JXRect frame;
  long level = 0;
};

// Placement as a pure function of the view, the caret, the screens and
// the window's state.
ZVCandidatePlacement ZVPlaceCandidatesWindow(const ZVCandidatePlacementInput& in);

// Where the caret point p is taken to be: inside the visible frame of the
// screen holding it, else of the nearest screen (a view `viewHeight` high
// with the anchor's y `anchorY` hangs below it when there is room).
JXPoint ZVFixCaretPosition(JXPoint p, const std::vector<JXScreenInfo>& screens, double viewHeight, double anchorY);

class ZVCandidatesWindow : public JXOverlayWindow, public ZVPageDisplay {
 public:
  ZVCandidatesWindow();

  void setDataSource(ZVCandidateDataSourceProtocol* dataSource);
  void setDelegate(ZVCandidateUIDelegateProtocal* delegate);
  ZVCandidateDataSourceProtocol* dataSource() const { return m_dataSource; }
  ZVCandidateUIDelegateProtocal* delegate() const { return m_delegate; }

  // Updates the view, places the window at the client's caret (raised to
  // the client's level when that is higher) and orders it front; an empty
  // page leaves the window as it is.
  void updateInput(const IMKTextClient& client);
  void updateInput(const IMKRect& caretLine, long clientLevel);
  // Orders a shown window out and zeroes its frame.
  void hide();
  // Applies the data source's current skin through the skin loader.
  void checkCurrentSkin();
  void overrideFont(const QFont& font);
  QFont defaultFont() const { return m_jxCV->defaultFont(); }
  QFont realFont() const { return m_jxCV->currentFont(); }

  JXAdaptCandidatesView& contentView() { return *m_jxCV; }
  // Called after a page button of the view paged the data source, so the
  // owner shows the new page everywhere (the view already redrew).
  void setOnPaged(std::function<void()> onPaged) { m_onPaged = std::move(onPaged); }
  // The last caret line placed at.
  JXRect ipCurRect() const { return _ipCurRect; }

  // Members nothing in the input method calls.
  bool keepShowing() const { return _keepShowing; }
  void setKeepShowing(bool keep) { _keepShowing = keep; }
  // Moves the window's origin with x kept at 0 or more.
  void setOrigin(JXPoint origin);
  // The level for a client at `clientLevel`: the highest level stays, a
  // level above floating gets one more, anything else floating.
  static long levelForClient(long clientLevel);

  // ZVPageDisplay.
  void showCandidates(const ZVCandidatePage& page, const ZVComposition& composition, const IMKRect& caret) override;
  void hideCandidates() override { hide(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<JXScreenInfo> screens() const;
  void updateOutline(QSizeF size);

  class ContentView;
  JXAdaptCandidatesView* m_jxCV;  // child widget, owned by Qt
  ZVCandidateDataSourceProtocol* m_dataSource = nullptr;
  ZVCandidateUIDelegateProtocal* m_delegate = nullptr;
  bool _keepShowing = false;
  JXRect _ipCurRect;
  std::recursive_mutex m_lock;
  std::function<void()> m_onPaged;
};
