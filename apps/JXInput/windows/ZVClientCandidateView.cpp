/*
 * Hands each page to the client as its texts and highlighted index; hiding sends an empty page
 * with index -1.
 */
#include "ZVClientCandidateView.h"

#include "platform/imk/IMKTextClient.h"

void ZVClientCandidateView::setClient(IMKTextClient* client) {
  if (m_client != client) m_client = client;
}

void ZVClientCandidateView::showCandidates(const ZVCandidatePage& page, const ZVComposition&, const IMKRect&) {
  if (m_client != nullptr) m_client->setCandidatePage(page.candidates, page.highlighted);
}

void ZVClientCandidateView::hideCandidates() {
  if (m_client != nullptr) m_client->setCandidatePage({}, -1);
}
