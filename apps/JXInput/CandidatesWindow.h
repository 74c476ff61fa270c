// The one object through which the input method core reaches the
// candidate display. It keeps the client whose composition is shown, puts
// the composition into it as marked text and hands it the candidate page
// (the client shows the page; a drawn window comes later). One instance
// per process. Main thread only.
#pragma once

#include "IMKTextClient.h"

#include <QPointer>

class CandidatesWindow {
 public:
  static CandidatesWindow& sharedCandidatesWindow();

  void updateInput(IMKTextClient& client);
  void cleanInput(IMKTextClient& client);
  void refreshWindow();
  // Index from the first candidate of the whole list.
  void commitCandidateAtIndex(int index);
  void doCommittedAction();
  void checkCurrentSkin();
  // The client last handed in, or null when its session has ended.
  IMKTextClient* m_sender() const { return sender_.data(); }

 private:
  CandidatesWindow() = default;
  void remember(IMKTextClient& client);
  // Sends the current page of the composition to the remembered client.
  void showPage();
  void hide();

  QPointer<IMKTextClient> sender_;
  bool visible_ = false;
};
