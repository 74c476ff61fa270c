// The input controller: one per client session, made by the server's
// factory. It owns the Chinese/English switch (a lone Shift or Control tap,
// or Caps Lock), the hot keys, the key dispatch, the key actions and the
// input menu. The modes that must survive a change of client are
// class-level state shared by every controller. Main thread only.
//
// The class is declared here and defined over several files, one per group
// of operations (see README.md).
#pragma once

#include "platform/imk/IMKInputController.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class StatusToast;
class ZVPyConversionEngine;

class ZevraInputController : public IMKInputController {
 public:
  // The mode notices shown on a switch.
  enum NoticeType {
    kNoticeChinese = 0,
    kNoticeEnglish,
    kNoticeSimplified,
    kNoticeTraditional,
    kNoticeFullWidth,
    kNoticeHalfWidth
  };
  // A tap counts when the modifier is released sooner than this.
  static constexpr double kTapSeconds = 0.3;

  ZevraInputController(IMKServer& server, IMKTextClient& client);
  ~ZevraInputController() override;

  // ---- InputMethodKit entry points ---------------------------------------
  quint32 recognizedEvents() const override { return IMKKeyEvent::kKeyEventsMask; }
  bool handleEvent(const IMKKeyEvent& event, IMKTextClient& client) override;
  void activateServer(IMKTextClient& client) override;
  void deactivateServer(IMKTextClient& client) override;
  QList<IMKMenuItem> menu() override;

  ZVPyConversionEngine* engine();
  void setEngine(ZVPyConversionEngine* engine) { m_engine = engine; }

  // ---- class-level state --------------------------------------------------
  static bool enMode();
  static void setEnMode(bool on);
  static void resetState();
  static void reloadCompletePlist();
  static void setRemoteVersion(const QString& version);
  static void setUserState(int state);
  static IMKTextClient* getCurrentSender();
  // The shared status toast, made by the first controller (null before, or
  // in a process without a GUI application).
  static StatusToast* toast();
  // The shared toast, made now when no controller made it yet (null without
  // a GUI application).
  static StatusToast* ensureToast();
  // The Caps Lock key as the latest event of any client carried it (false
  // before any controller exists).
  static bool keyboardCapsLock();
  // Replaces the clock the modifier taps are timed with (tests only).
  static void setClockForTesting(std::function<QDateTime()> clock);

  void switchEnCnAction(IMKTextClient* client);
  void showTipsForQuanJiaoMode();
  void showHummingWithType(int) {}

  // ---- key dispatch ----------------------------------------------------------
  bool handleKeyDown(const IMKKeyEvent& event, IMKTextClient& client);

  // ---- key actions (each true when it consumed the key) -----------------------
  bool escapeHit(IMKTextClient& client);
  bool spaceHit(IMKTextClient& client);
  bool returnHit(IMKTextClient& client);
  bool backwardDelete(IMKTextClient& client);
  bool forwardDelete(IMKTextClient& client);
  bool goHome(IMKTextClient& client);
  bool goEnd(IMKTextClient& client);
  bool candidatePageUp(IMKTextClient& client);
  bool candidatePageDown(IMKTextClient& client);
  bool moveCursorLeft(IMKTextClient& client);
  bool moveCursorRight(IMKTextClient& client);
  bool moveToPreviousCandidate(IMKTextClient& client);
  bool moveToNextCandidate(IMKTextClient& client);
  bool selectCandidateAtIndex(quint32 index, IMKTextClient& client);
  bool checkUrlInput(const QString& chars, IMKTextClient& client);
  bool enterUrlModeWithUnknownCharacter(const QString& chars, IMKTextClient& client);
  bool checkNumInput(const QString& chars, IMKTextClient& client);
  bool forceSendComposingText(const IMKKeyEvent& event, IMKTextClient& client);
  bool handleCnPunctuation(const IMKKeyEvent& event, IMKTextClient& client);
  void refreshInput(IMKTextClient& client);
  bool senderHasSelected(IMKTextClient& client);
  bool inAddressFieldWithBundleIdentifier(const QString& bundleIdentifier, IMKTextClient& client);
  // Whether the English helper takes this client's keys (English mode, the
  // helper on, a client it may serve).
  bool englishHelperTakesKeys(IMKTextClient& client);

  // ---- menu actions and queries ----------------------------------------------
  void itemEnModeAction();
  void itemFanTiModeAction();
  void itemQuanJiaoModeAction();
  void showPreferencesForApp();
  void showFacadePreference();
  void showSyncPreference();
  void showAbout();
  void ItemBBS_Action();
  void ItemUserQuestion_Action();
  void ItemMeagre_Action();
  void ItemUpdate_ActionForApp();
  void ItemUserNewVersion_Action();
  void ItemZevraCharacterViewer_ActionForApp();
  void itemSkinEditor_ActionForApp();
  void ItemSkin_Manager();
  void itemSnapAction();
  void setHandInput();
  void setEngHelper();
  void syncContacts();
  bool newVersion();
  bool doubleCheckUpdateFile();
  QString currentUserNickName();
  QString currentPassportUser();

  // Per-controller state read by the dispatcher and the actions.
  bool m_shiftOn = false;
  bool m_ctrlOn = false;
  bool m_otherOn = false;
  bool m_cnNumberMode = false;
  bool m_enPeriod = false;
  bool m_singleRightQuote = false;
  bool m_doubleRightQuote = false;
  QString bundleIdentifier = QStringLiteral("null");

  // Class-level state shared by every controller.
  static bool g_enMode;
  static bool g_isInAutoEngApp;
  static bool g_enModeInAutoEngApp;
  static bool m_capsOn;
  static bool m_lastCapsOn;
  static bool g_lastShiftAndSpace;
  static bool g_bBksp;
  static bool g_bIsFirst;

 private:
  // The two halves of handleKeyDown: the editing and navigation keys by key code, then
  // every other key by the character typed.
  bool handleKeyByCode(const IMKKeyEvent& event, IMKTextClient& client);
  bool handleKeyByCharacter(const IMKKeyEvent& event, IMKTextClient& client);
  // The flag that enMode reads.
  static bool& modeFlag();
  void showNotice(NoticeType type);
  void commitAsTyped();

  ZVPyConversionEngine* m_engine = nullptr;
  std::optional<QDateTime> m_shiftPressTime;
  std::optional<QDateTime> m_ctrlPressTime;
};

// The controller the server makes for each client session.
using JXInputController = ZevraInputController;
