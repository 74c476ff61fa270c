// What a client of the input-method server does with the controller's
// actions: show the marked text, insert committed text, show the
// candidate page, type a synthetic key. Implemented by each client; called on the thread of its
// IMKClientSession.
#pragma once

#include "IMKTypes.h"

class IMKClientSink {
 public:
  virtual ~IMKClientSink() = default;
  virtual void setMarkedText(const QString& text, IMKRange selection, IMKRange replacement) = 0;
  virtual void insertText(const QString& text, IMKRange replacement) = 0;
  virtual void showCandidates(const QStringList& candidates, int highlighted) = 0;
  // The English helper's words; clients without a place for them ignore them.
  virtual void showEnHelperWords(const QStringList&, int) {}
  // A synthetic key (IMKTextClient::postKeyEvent): the client types it as
  // if from its keyboard, after the keys it has sent already: to the input
  // method, then, when not consumed, into its document. Clients that type
  // nothing ignore it.
  virtual void keyPosted(const IMKKeyEvent&) {}
};
