// The candidate view that hands the page to the client itself: the client
// of the session (the terminal client, the test client, a desktop bridge)
// shows the candidates as it can. It sends the page's texts and highlight;
// the composition reaches the client as marked text, which the facade
// sets. Main thread only.
#pragma once

#include "ZVPageDisplay.h"

#include <QPointer>

class IMKTextClient;

class ZVClientCandidateView : public ZVPageDisplay {
 public:
  // The client that gets the page; null (or a session that ended) gets nothing.
  void setClient(IMKTextClient* client);

  void showCandidates(const ZVCandidatePage& page, const ZVComposition& composition, const IMKRect& caret) override;
  void hideCandidates() override;

 private:
  QPointer<IMKTextClient> m_client;
};
