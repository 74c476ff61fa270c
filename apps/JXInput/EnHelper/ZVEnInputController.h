// The English helper's key handling: for each key-down that the input
// method hands it (English mode with the helper on), what the helper does
// and whether the key is consumed (true) or passed on to the application.
// Letters are recorded in the English engine and inserted by the helper
// itself; digits, Space, Return and Down choose and commit. A process-wide
// singleton; main thread only.
#pragma once

#include <QString>

#include <functional>

class IMKTextClient;
class ZVEnConversionEngine;
struct IMKKeyEvent;

class ZVEnInputController {
 public:
  static ZVEnInputController& sharedInstance();

  bool handleKeyDown(const IMKKeyEvent& event, IMKTextClient* client);
  // The input controller was deactivated or the mode switched.
  void deactiveServer(IMKTextClient* client);
  // Ends the helper's input (the last client when none is given); false.
  bool cleanInput(IMKTextClient* client);

  ZVEnConversionEngine& engine();

  // Posts one Delete press into the client's session (Escape with a
  // selection uses it to remove the selected letters). An empty function
  // gives back the synthetic key of the input-method server.
  void setDeletePoster(std::function<void(IMKTextClient* client)> poster) { m_deletePoster = std::move(poster); }
  // The English engine's letter selector, installed when the controller
  // first takes the engine: posts Shift+Left presses into the helper's
  // client, one per typed letter.
  static void selectTypedLetters(int count);

  // The handlers of the dispatch.
  bool escapeHit(IMKTextClient* client);
  bool returnHit(IMKTextClient* client);
  bool spaceHit(IMKTextClient* client);
  bool backwardDelete(IMKTextClient* client);
  bool forwardDelete(IMKTextClient* client);
  bool goHome(IMKTextClient* client);
  bool goEnd(IMKTextClient* client);
  bool candidatePageUp(IMKTextClient* client);
  bool candidatePageDown(IMKTextClient* client);
  bool moveToPreviousCandidate(IMKTextClient* client);
  bool moveToNextCandidate(IMKTextClient* client);
  bool selectCandidateAtIndex(int index, IMKTextClient* client);
  bool forceSendComposingText(const IMKKeyEvent& event, IMKTextClient* client);
  void refreshInput(IMKTextClient* client);

 private:
  ZVEnInputController() = default;
  bool keyStage(const IMKKeyEvent& event, IMKTextClient* client);
  bool characterStage(const IMKKeyEvent& event, IMKTextClient* client);
  bool letter(const IMKKeyEvent& event, IMKTextClient* client);
  bool digit(int index, const QString& chars, IMKTextClient* client);
  bool downKey(IMKTextClient* client);
  bool deleteKey(const IMKKeyEvent& event, IMKTextClient* client);
  QString firstWord() const;
  QString selectedWord() const;

  ZVEnConversionEngine* m_engine = nullptr;
  std::function<void(IMKTextClient* client)> m_deletePoster;
};
