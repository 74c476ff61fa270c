#include "ZevraInputController.h"

#include "ConversionEngine.h"
#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"
#include "ZVSecureClient.h"
#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/EnHelper/ZVEnInputController.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "apps/JXInput/windows/ZVNotification.h"
#include "common/ZVStatistician.h"
#include "platform/draw/JXImages.h"
#include "platform/imk/IMKServer.h"
#include "platform/imk/IMKTextClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

bool ZevraInputController::g_enMode = false;
bool ZevraInputController::g_isInAutoEngApp = false;
bool ZevraInputController::g_enModeInAutoEngApp = false;
bool ZevraInputController::m_capsOn = false;
bool ZevraInputController::m_lastCapsOn = false;
bool ZevraInputController::g_lastShiftAndSpace = false;
bool ZevraInputController::g_bBksp = false;
bool ZevraInputController::g_bIsFirst = true;

namespace {

QString g_lastBundleIdentifier;
QPointer<IMKTextClient> g_currentSender;
// The server of the live controllers; forgotten with the last of them, so a
// server that has ended is never asked.
IMKServer* g_server = nullptr;
int g_liveControllers = 0;
QString g_remoteVersion;
int g_userLogin = -1;
std::function<QDateTime()> g_clock = [] { return QDateTime::currentDateTimeUtc(); };
// The top-right status toast, shared by every controller; lives for the
// process.
StatusToast* g_toast = nullptr;

ZVPyConversionEngine& currentEngine() { return *ConversionEngine::sharedConversionEngine().currentEngine(); }

// The identifier as the shared property list can hold it: without control
// characters and the other code points XML text cannot carry (a file with
// one is no property list; the next reader sets it aside with every other
// key in it).
QString storableIdentifier(const QString& identifier) {
  QString kept;
  kept.reserve(identifier.size());
  for (qsizetype i = 0; i < identifier.size(); ++i) {
    const QChar c = identifier[i];
    if (c.isHighSurrogate() && i + 1 < identifier.size() && identifier[i + 1].isLowSurrogate()) {
      kept += c;
      kept += identifier[++i];
      continue;
    }
    if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
    kept += c;
  }
  return kept;
}

// The mode the user had when a secure client was activated: that client
// forces English, and the next ordinary client gets this mode back.
std::optional<bool> g_modeBeforeSecure;

}  // namespace

ZevraInputController::ZevraInputController(IMKServer& server, IMKTextClient& client)
    : IMKInputController(server, client) {
  ensureToast();
  g_server = &server;
  ++g_liveControllers;
  ConversionEngine& selector = ConversionEngine::sharedConversionEngine();
  selector.setMode(ConversionEngine::kPinyinMode);
  setEngine(selector.currentEngine());
  if (g_userLogin == -1) {
    const auto state = ZVStatistician::getAccsDataByKey(QStringLiteral("kCurrentUserState"));
    g_userLogin = state && state->toString() == QStringLiteral("1") ? 1 : 0;
  }
}

ZevraInputController::~ZevraInputController() {
  m_engine = nullptr;
  if (--g_liveControllers == 0) g_server = nullptr;
}

ZVPyConversionEngine* ZevraInputController::engine() {
  if (m_engine == nullptr) m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
  return m_engine;
}

bool& ZevraInputController::modeFlag() { return g_isInAutoEngApp ? g_enModeInAutoEngApp : g_enMode; }
bool ZevraInputController::enMode() { return modeFlag(); }
void ZevraInputController::setEnMode(bool on) { g_enMode = on; }
IMKTextClient* ZevraInputController::getCurrentSender() { return g_currentSender.data(); }
StatusToast* ZevraInputController::toast() { return g_toast; }
StatusToast* ZevraInputController::ensureToast() {
  // A program without a GUI application (a test of the key handling alone)
  // makes no windows.
  if (g_toast == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    g_toast = StatusToast::initAsRightTopCorner();
  return g_toast;
}
bool ZevraInputController::keyboardCapsLock() { return g_server != nullptr && g_server->capsLockState(); }
void ZevraInputController::setClockForTesting(std::function<QDateTime()> clock) { g_clock = std::move(clock); }
void ZevraInputController::setRemoteVersion(const QString& version) { g_remoteVersion = version; }
void ZevraInputController::setUserState(int state) { g_userLogin = state; }
void ZevraInputController::reloadCompletePlist() {
  // The update hand-over file belongs to an update agent this system does not have.
}

void ZevraInputController::showNotice(NoticeType type) { ZVNotification::showGrowWithType(type); }

void ZevraInputController::commitAsTyped() { ZVCommitTextByInputSender(engine()->realComposingText()); }

void ZevraInputController::resetState() {
  ZVPyConversionEngine& e = currentEngine();
  m_lastCapsOn = m_capsOn = e.capsLockState(m_capsOn);
  modeFlag() = e.keyEnCnSwitch() == 3 ? m_capsOn : e.defaultCnEn() == 0;
  // The mode a secure client forced away belongs to the state reset here:
  // the next ordinary client starts in the mode just set.
  g_modeBeforeSecure.reset();
  e.reSetFanTi();
  e.reSetQuanBanJiao();
}

void ZevraInputController::switchEnCnAction(IMKTextClient* client) {
  modeFlag() = !modeFlag();
  ZVEnInputController::sharedInstance().deactiveServer(client);
  if (enMode()) commitAsTyped();
}

void ZevraInputController::showTipsForQuanJiaoMode() {
  // The width icons are loaded once and kept.
  static const QImage fullWidthIcon = JXBundleImage(QStringLiteral("tip_icon_qj"));
  static const QImage halfWidthIcon = JXBundleImage(QStringLiteral("tip_icon_bj"));
  Q_UNUSED(fullWidthIcon);
  Q_UNUSED(halfWidthIcon);
  showNotice(engine()->isQuanJiaoMode() ? kNoticeFullWidth : kNoticeHalfWidth);
}

bool ZevraInputController::handleEvent(const IMKKeyEvent& event, IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  currentEngine().setEngMode(enMode());
  const quint32 flags = event.modifierFlags;
  if (flags & IMKKeyEvent::kCommand) {
    m_otherOn = true;
    return false;
  }
  {
    std::lock_guard guard(e.lock());
    m_capsOn = (flags & IMKKeyEvent::kCapsLock) != 0;
    if (event.type == IMKKeyEvent::kFlagsChanged && m_capsOn != m_lastCapsOn && e.keyEnCnSwitch() == 3 && !m_otherOn) {
      modeFlag() = m_capsOn;
      if (enMode()) commitAsTyped();
      if (e.keyGrowlSwitch() != 0) showNotice(enMode() ? kNoticeEnglish : kNoticeChinese);
    }
    m_lastCapsOn = m_capsOn;
    const quint32 f = flags & ~IMKKeyEvent::kCapsLock;
    constexpr quint32 kShift = IMKKeyEvent::kShift, kControl = IMKKeyEvent::kControl;
    if (f == kShift) {
      if (!m_shiftOn) m_shiftPressTime = g_clock();
      m_shiftOn = true;
    } else if (f == kControl) {
      if (!m_ctrlOn) m_ctrlPressTime = g_clock();
      m_ctrlOn = true;
    } else if (f == 0) {
      // All modifiers released: a lone tap, released soon enough, switches.
      auto heldSeconds = [](std::optional<QDateTime>& pressed) {
        const double held = pressed ? pressed->msecsTo(g_clock()) / 1000.0 : kTapSeconds;
        pressed.reset();
        return held;
      };
      if (m_shiftOn && !m_otherOn) {
        const double held = heldSeconds(m_shiftPressTime);
        ZVStatistician::sharedInstance().writeToIMLog(u"shiftPressTime:", held, u"  阈值:", kTapSeconds);
        if (!g_lastShiftAndSpace && e.keyEnCnSwitch() == 0 && held < kTapSeconds) {
          switchEnCnAction(&client);
          if (e.keyGrowlSwitch() != 0) showNotice(enMode() ? kNoticeEnglish : kNoticeChinese);
        }
      } else if (m_ctrlOn && !m_otherOn) {
        const double held = heldSeconds(m_ctrlPressTime);
        if (e.keyEnCnSwitch() == 1 && held < kTapSeconds) {
          switchEnCnAction(&client);
          if (e.keyGrowlSwitch() != 0) showNotice(enMode() ? kNoticeEnglish : kNoticeChinese);
        }
      }
      m_otherOn = m_shiftOn = m_ctrlOn = g_lastShiftAndSpace = false;
    } else {
      // A modifier together with any other bit is a combination, no tap.
      for (quint32 m : {kShift, kControl, IMKKeyEvent::kCommand, IMKKeyEvent::kOption})
        if ((f & m) && (f & ~m)) m_otherOn = true;
    }
  }

  bool result = false;
  if (event.type == IMKKeyEvent::kKeyDown) {
    const quint32 f = flags & ~IMKKeyEvent::kCapsLock;
    const QString keys = event.charactersIgnoringModifiers;
    constexpr quint32 kCtrlShift = IMKKeyEvent::kControl | IMKKeyEvent::kShift;
    // The hot keys are the input method's own, except in a secure client:
    // there every key is the client's, as typed (handleKeyDown passes it on).
    const bool hotKeys = !ZVIsSecureClient(client);
    if (hotKeys && f == kCtrlShift && keys.compare(QStringLiteral("f"), Qt::CaseInsensitive) == 0 &&
        e.keyJianFanSwitch() != 0) {
      itemFanTiModeAction();
      if (e.keyGrowlSwitch() != 0) showNotice(e.isFanTi() ? kNoticeTraditional : kNoticeSimplified);
      return true;
    }
    if (hotKeys && f == kCtrlShift && keys.compare(QStringLiteral("e"), Qt::CaseInsensitive) == 0 &&
        e.keyEmojiSwitch() != 0) {
      escapeHit(client);
      ZVEnInputController::sharedInstance().cleanInput(&client);
      ZVEmojiUtil::openEmojiPanel(QStringLiteral("emoup7"));
      return true;
    }
    if (hotKeys && f == IMKKeyEvent::kControl && keys == QStringLiteral(".") && e.keyTempCnEnSymbolSwitch() != 0) {
      e.setTempCnEnSymbolState(1);
      return true;
    }
    if (hotKeys && f == IMKKeyEvent::kShift && keys == QStringLiteral(" ") && e.keyQuanBanSwitch() != 0) {
      itemQuanJiaoModeAction();
      if (e.keyGrowlSwitch() != 0) showTipsForQuanJiaoMode();
      g_lastShiftAndSpace = true;
      return true;
    }
    if (m_shiftOn || m_ctrlOn) m_otherOn = true;
    ZVStatistician& stat = ZVStatistician::sharedInstance();
    stat.wToPer(u"-------------------");
    QElapsedTimer timer;
    timer.start();
    result = handleKeyDown(event, client);
    const double took = timer.nsecsElapsed() / 1e9;
    stat.wToPer(u"Take time:", took);
    if (took > 0.1) stat.wToPer100(u"Take time:", took);
  }
  ZVStatistician::sharedInstance().wToPer(u"refreshInput");
  return result;
}

void ZevraInputController::activateServer(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  m_shiftOn = m_otherOn = m_enPeriod = false;
  client.overrideKeyboardWithKeyboardNamed(e.keyboardName());
  e.setTempCnEnSymbolState(0);
  bundleIdentifier = client.bundleIdentifier().isEmpty() ? QStringLiteral("null") : client.bundleIdentifier();
  e.setModuleName(bundleIdentifier);
  m_lastCapsOn = m_capsOn = e.capsLockState(m_capsOn);
  const bool secure = ZVIsSecureClient(client);
  // Leaving a secure client gives back the mode it forced away; the Caps
  // Lock switch, when it is the switch, still has the last word.
  if (!secure && g_modeBeforeSecure) g_enMode = *std::exchange(g_modeBeforeSecure, std::nullopt);
  if (e.keyEnCnSwitch() == 3) g_enMode = m_capsOn;
  ZVStatistician::setPubDataValue(storableIdentifier(bundleIdentifier), QStringLiteral("lastSender"));
  if (bundleIdentifier == QStringLiteral("com.adobe.Photoshop"))
    e.setMaxPinyinLength(30);
  else if (!secure)
    e.setMaxPinyinLength(63);
  if (secure) {
    // One secure client after another keeps the mode from before the first.
    if (!g_modeBeforeSecure) g_modeBeforeSecure = g_enMode;
    g_enMode = true;
  }
  if (g_currentSender != &client) g_currentSender = &client;
  if (e.keyAutoEngMode() == 1 && e.autoEngSetIdentifierArray().contains(bundleIdentifier)) {
    g_isInAutoEngApp = true;
    if (bundleIdentifier != g_lastBundleIdentifier) g_enModeInAutoEngApp = true;
  } else {
    g_enModeInAutoEngApp = true;
    g_isInAutoEngApp = false;
  }
  g_lastBundleIdentifier = bundleIdentifier;
  e.setLastCommitType(0);
}

void ZevraInputController::deactivateServer(IMKTextClient& client) {
  ZVPyConversionEngine& e = *engine();
  e.clear_lastCand();
  if (g_currentSender != &client) return;
  ZVEnInputController::sharedInstance().deactiveServer(&client);
  if (!e.hasInput() || senderHasSelected(client))
    ZVCleanInput(client);
  else
    commitAsTyped();
  if (bundleIdentifier != QStringLiteral("com.apple.Safari")) client.setMarkedText(QString(), {0, 0});
  ZVStatistician::sharedInstance().saveStatData();
  // The saves run later on the main loop rather than on a background queue:
  // the engine must never be entered from two threads.
  QTimer::singleShot(0, [] {
    ZVPyConversionEngine& engine = currentEngine();
    engine.saveUsrDict();
    engine.checkUserDict();
    engine.saveDBG();
    ZVStatistician::sharedInstance().savePerLog();
  });
}
