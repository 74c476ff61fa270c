// The one object through which the input method core reaches the
// candidate display. It keeps the client whose composition is shown, puts
// the composition into it as marked text and hands the candidate page, the
// composition and the caret to the candidate view (by default the client's
// own page display; a drawn window or a desktop panel takes its place).
// It watches the composition object for the changes that object makes on
// its own. One instance per process. Main thread only.
#pragma once

#include "IMKTextClient.h"
#include "ZVCandidateView.h"
#include "ZVClientCandidateView.h"
#include "ZVCompositionObserver.h"

#include <QPointer>

#include <functional>

class CandidatesWindow : public ZVCompositionObserver {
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

  void setCommitActions(CommitActions actions) { commitActions_ = std::move(actions); }
  // The view that shows the page; null puts the client's page display back.
  // A page shown by the old view is taken away first.
  void setCandidateView(ZVCandidateView* view);
  ZVCandidateView* candidateView() const { return view_; }

  void updateInput(IMKTextClient& client);
  void cleanInput(IMKTextClient& client);
  void refreshWindow();
  // Index from the first candidate of the whole list.
  void commitCandidateAtIndex(int index);
  void doCommittedAction();
  void checkCurrentSkin();
  // The client last handed in, or null when its session has ended.
  IMKTextClient* m_sender() const { return sender_.data(); }

  // The composition object's own changes: a style change redraws a shown
  // page, a new candidate list redraws the page of the remembered client.
  void compositionChanged() override { checkCurrentSkin(); }
  void candidatesChanged() override { refreshWindow(); }

 private:
  CandidatesWindow() = default;
  void remember(IMKTextClient& client);
  // Sends the current page of the composition to the view.
  void showPage();
  void hide();

  QPointer<IMKTextClient> sender_;
  bool visible_ = false;
  CommitActions commitActions_;
  ZVClientCandidateView clientView_;
  ZVCandidateView* view_ = &clientView_;
};
