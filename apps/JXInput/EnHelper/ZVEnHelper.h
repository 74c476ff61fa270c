// The English helper's controller and its command functions: it shows the
// helper in the full or the compact form for the client it last served,
// hides it, and answers the views' requests (commit by mouse, switch to the
// full panel, count a click on a meaning). The key handling updates,
// cleans and commits through the command functions. A process-wide
// singleton; main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"
#include "platform/window/JXScreens.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

class IMKTextClient;
class ZVEnHelperWindow;

class ZVEnHelper final : public ZVEnHelperUIDelegateProtocal {
 public:
  // The helper window's level: above the candidate window's.
  static constexpr long kWindowLevel = 2147483629;
  // The compact strip's size in points.
  static constexpr double kCompactWidth = 260;
  static constexpr double kCompactHeight = 32;

  // What curWindow answers.
  static constexpr int kHidden = 0;
  static constexpr int kCompact = 1;
  static constexpr int kFull = 2;

  static ZVEnHelper& sharedZVEnHelper();

  void updateInput(IMKTextClient* client);          // the full panel
  void updatePreferredView(IMKTextClient* client);  // the compact view
  void refreshWindow();                             // again, for the stored client
  void cleanInput(IMKTextClient* client);           // store the client, hide
  int curWindow() const;
  IMKTextClient* sender() const { return m_sender.data(); }

  void commitCandidateAtIndex(qint32 index) override;
  void changeView() override;
  void addChineseCount() override;

  // The window's side: whether it is shown, and the display kind last
  // counted (0 none since it was hidden, 1 full panel, 2 full panel with
  // cloud words, 3 compact view).
  bool isWindowVisible() const { return m_visible; }
  int displayState() const { return m_state; }

  // The window's frame (system coordinates) and level at its last update.
  JXRect windowFrame() const { return m_frame; }
  long windowLevel() const { return m_level; }

  std::recursive_mutex& windowLock() { return m_windowLock; }

  // Whether the last update switched from the compact strip to the full
  // panel (the window animates that resize).
  bool lastUpdateSwitchedToFull() const { return m_lastSwitch; }

  // The on-screen window, made at the first showing in a program with a
  // GUI application (none otherwise).
  ZVEnHelperWindow* window() const { return m_window; }

 private:
  ZVEnHelper();
  void show(IMKTextClient* client, bool preferred);
  void setSender(IMKTextClient* client);
  void ensureWindow();
  void windowUpdate(IMKTextClient* client);
  // The page buttons' resize: the window's top edge stays.
  void resizeKeepingTop(double width, double height);
  void windowHide();
  JXPoint caretPosition(IMKTextClient* client, double height);

  QPointer<IMKTextClient> m_sender;
  bool m_visible = false;
  bool m_shownFull = false;
  bool m_lastSwitch = false;
  int m_state = 0;
  JXRect m_frame;
  long m_level = kWindowLevel;
  JXRect m_ipCurRect;  // the caret's line at the anchor
  std::recursive_mutex m_windowLock;
  ZVEnHelperWindow* m_window = nullptr;
};

// The command functions.
void ZVEnUpdateInput(IMKTextClient* client);
void ZVEnCleanInput(IMKTextClient* client);
void ZVEnCommitText(const QString& text, IMKTextClient* client);
void ZVEnChangeSelectedCand(qint32 index);
void ZVEnCommitCurrentCand();
