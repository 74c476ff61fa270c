// The one object through which the input method core reaches the
// candidate display. It keeps the client whose composition is shown, puts
// the composition into it as marked text and hands the candidate page, the
// composition and the caret to the candidate view (by default the client's
// own page display; a desktop panel takes its place). Beside the client's
// page display it drives the drawn candidate window at the caret
// (ZVCandidatesWindow), made at the first use when the process runs a
// QApplication, with the input method's data source and this object as its
// delegate: a click on a candidate comes back as commitCandidateAtIndex.
// It watches the composition object for the changes that object makes on
// its own. One instance per process. Main thread only.
#pragma once

#include "ZVClientCandidateView.h"
#include "ZVPageDisplay.h"
#include "apps/JXInput/core/ZVCompositionObserver.h"
#include "platform/imk/IMKTextClient.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <mutex>

class ZVCandidatesWindow;

class CandidatesWindow : public ZVCompositionObserver, public ZVCandidateUIDelegateProtocal {
 public:
  // The two steps of the commit layer that the window sets off; the commit
  // layer installs them when it first reaches the window.
  struct CommitActions {
    // Makes the candidate at an index of the whole list the selected one
    // and commits it.
    std::function<void(int index)> chooseAndCommit;
    // Sends the text of a finished composition to the client.
    std::function<void(const QString& text, IMKTextClient& client)> commitText;
  };

  static CandidatesWindow& sharedCandidatesWindow();

  void setCommitActions(CommitActions actions) { m_commitActions = std::move(actions); }
  // The view that shows the page; null puts the client's page display back.
  // A page shown by the old view is taken away first.
  void setCandidateView(ZVPageDisplay* view);
  ZVPageDisplay* candidateView() const { return m_view; }

  void updateInput(IMKTextClient& client);
  void cleanInput(IMKTextClient& client);
  void refreshWindow();
  // Index from the first candidate of the whole list.
  void commitCandidateAtIndex(int32_t index) override;
  void doCommittedAction();
  // Restyles the drawn window with the current skin; a shown page is
  // redrawn.
  void checkCurrentSkin();

  // Forwarded to the current engine.
  bool prepareDeleteWordAtIndex(int32_t index) override;
  bool submitDeleteWord() override;
  bool showCandidateTips(const QRectF& rect, int32_t index) override;
  bool closeCandidateTipsAtIndex(int32_t index) override;

  // The drawn window's font: setting it redraws a shown page. Without a
  // drawn window the fonts are the default QFont.
  void setCurrentFont(const QFont& font);
  QFont currentFont() const;
  QFont defaultFont() const;

  // The drawn candidate window, null when the process has no QApplication.
  ZVCandidatesWindow* candidatesWindow() const { return m_window; }
  // The client last handed in, or null when its session has ended.
  IMKTextClient* m_sender() const { return m_currentSender.data(); }

  // The composition object's own changes: a style change redraws a shown
  // page, a new candidate list redraws the page of the remembered client.
  void compositionChanged() override { checkCurrentSkin(); }
  void candidatesChanged() override { refreshWindow(); }

 private:
  CandidatesWindow();
  void remember(IMKTextClient& client);
  // Sends the current page of the composition to the view and places the
  // drawn window at the client's caret.
  void showPage();
  void hide();
  // The drawn window shows beside the client's own page display; a desktop
  // panel in its place shows the page alone.
  // Whether the drawn window shows the current client's page: always for
  // our own clients (beside their page display); for a desktop framework's
  // session only where the window can stand at its caret, and then the
  // framework's panel shows none.
  bool drawsWindow() const;
  // A framework waits for the key's answer, not for the window: for its
  // sessions the window is laid out once the answer has left, before the
  // next key (a later page or hide takes the place of a pending layout).
  void layOutWindowLater();
  void layOutPendingWindow();

  QPointer<IMKTextClient> m_currentSender;
  bool m_visible = false;
  bool m_windowPending = false;
  CommitActions m_commitActions;
  ZVClientCandidateView m_clientView;
  ZVPageDisplay* m_view = &m_clientView;
  ZVCandidatesWindow* m_window = nullptr;  // never freed, like this object
  std::recursive_mutex m_skinLock;
};
