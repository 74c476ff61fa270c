// ZevraInputController: the input menu (built afresh at each request, so
// its titles and check marks follow setting changes made elsewhere) and
// the actions and queries that menu items can trigger.
#include "ZevraInputController.h"

#include "ZVCommitText.h"
#include "ZVPyConversionEngine.h"
#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/Aids/ZVHandUtil.h"
#include "apps/JXInput/EnHelper/ZVEnInputController.h"
#include "apps/JXInput/services/NotifyServer.h"
#include "apps/JXInput/windows/AboutController.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPrograms.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXBundle.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Bits of the statistics value "openItem".
constexpr int kOpenedEmojiViewer = 1;
constexpr int kSyncedContacts = 2;
constexpr int kOpenedSkinEditor = 4;
constexpr int kOpenedHandInput = 8;

QString localized(const char* key) { return JXBundle::main().localizedString(QString::fromLatin1(key), QString()); }

void setOpenItemBit(int bit) {
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  const int value = stat.valueForKey(QStringLiteral("openItem")).toString().toInt();
  stat.setValue(QString::number(value | bit), QStringLiteral("openItem"));
}

// The maker's web pages: the host is the address named "webHost" (none by
// default, and then nothing opens); the paths and queries are kept with
// the actions.
const QString kWebHost = QStringLiteral("webHost");
const QString kNoFeedbackPage = QStringLiteral("未配置意见反馈地址，不打开反馈页面");

// Whether a page was asked to open (false without a host).
bool openMakerPage(const QString& pathAndQuery) {
  const QString host = JXAddresses::address(kWebHost);
  if (host.isEmpty()) return false;
  OpenUrlWithUrlString(QString::fromUtf8(QUrl(host + pathAndQuery).toEncoded()));
  return true;
}

}  // namespace

QList<IMKMenuItem> ZevraInputController::menu() {
  ZVPyConversionEngine& e = *engine();
  QList<IMKMenuItem> items;

  IMKMenuItem english;
  QString switchKey;
  switch (e.keyEnCnSwitch()) {
    case 3:
      switchKey = u"⇪"_qs;
      break;
    case 1:
      switchKey = u"⌃"_qs;
      break;
    case 0:
      switchKey = u"⇧"_qs;
      break;
    default:
      break;
  }
  english.title = localized("EnglishMode") + switchKey;
  english.checked = enMode();
  // With Caps Lock as the switch the key itself switches.
  if (e.keyEnCnSwitch() != 3) english.action = [this] { itemEnModeAction(); };
  english.enabled = static_cast<bool>(english.action);
  items << english;

  IMKMenuItem traditional;
  traditional.title = localized("FanTiMode") + (e.keyJianFanSwitch() == 1 ? u"⌃⇧F"_qs : QString());
  traditional.checked = e.isFanTi();
  traditional.action = [this] { itemFanTiModeAction(); };
  items << traditional;

  IMKMenuItem width;
  width.title = localized("QuanJiaoMode") + (e.keyQuanBanSwitch() != 0 ? u"⇧空格键"_qs : QString());
  width.checked = e.isQuanJiaoMode();
  width.action = [this] { itemQuanJiaoModeAction(); };
  items << width;

  IMKMenuItem separator;
  separator.separator = true;
  separator.enabled = false;
  items << separator;

  items << IMKMenuItem{localized("ShowPreferences"), false, false, true, [this] { showPreferencesForApp(); }};
  items << IMKMenuItem{u"版本检测"_qs, false, false, true, [this] { showAbout(); }};
  items << IMKMenuItem{u"意见反馈"_qs, false, false, true, [this] { ItemBBS_Action(); }};
  return items;
}

void ZevraInputController::itemEnModeAction() { switchEnCnAction(&client()); }
void ZevraInputController::itemFanTiModeAction() { engine()->setFanTiMode(); }
void ZevraInputController::itemQuanJiaoModeAction() { engine()->setQuanJiaoMode(); }

// The preference set comes from the distributed-object server, which this
// program does not vend yet: the preferences window is not opened.
void ZevraInputController::showPreferencesForApp() { NotifyServer::openPreferences(QStringLiteral("0")); }
void ZevraInputController::showFacadePreference() { NotifyServer::openPreferences(QStringLiteral("2")); }
void ZevraInputController::showSyncPreference() { NotifyServer::openPreferences(QStringLiteral("3")); }

// The About window belongs to the windows of the input method, not built yet.
void ZevraInputController::showAbout() {
  if (AboutController* about = AboutController::sharedController()) about->showWindow();
}

void ZevraInputController::ItemBBS_Action() {
  if (openMakerPage(QStringLiteral("/discuss/639_1.shtml"))) return;
  // The item the user picked opens nothing: the toast says why, as the
  // version window does for its check.
  if (StatusToast* shown = ensureToast()) shown->show(kNoFeedbackPage);
}
void ZevraInputController::ItemUserQuestion_Action() { openMakerPage(QStringLiteral("/mac/proxy/?f=feedback")); }

void ZevraInputController::ItemMeagre_Action() {
  ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("vwb"));
  openMakerPage(QStringLiteral("/?r=client"));
}

void ZevraInputController::ItemUpdate_ActionForApp() { CallCheckNewVersionToZevraCloudAgent(); }

// The update hand-over file is read by the input delegate's services, not
// built yet; there is no package to open.
void ZevraInputController::ItemUserNewVersion_Action() {}

void ZevraInputController::ItemZevraCharacterViewer_ActionForApp() {
  if (IMKTextClient* sender = ZVLastSender()) escapeHit(*sender);
  ZVEnInputController::sharedInstance().cleanInput(nullptr);
  ZVEmojiUtil::openEmojiPanel(QStringLiteral("emoup5"));
  setOpenItemBit(kOpenedEmojiViewer);
}

void ZevraInputController::itemSkinEditor_ActionForApp() {
  setOpenItemBit(kOpenedSkinEditor);
  openMakerPage(QStringLiteral("/mac/editor.php"));
}

// No skin manager program exists on this system.
void ZevraInputController::ItemSkin_Manager() {}

// The desktop offers an input method no screen-capture tool to start.
void ZevraInputController::itemSnapAction() {}

void ZevraInputController::setHandInput() {
  // The first handwriting session opens with the guide.
  const int openItem = ZVStatistician::sharedInstance().valueForKey(QStringLiteral("openItem")).toString().toInt();
  ZVHandUtil::openHandInput((openItem & kOpenedHandInput) == 0);
  setOpenItemBit(kOpenedHandInput);
}

void ZevraInputController::setEngHelper() {
  ZVPyConversionEngine& e = *engine();
  e.setKeyEngHelper(e.keyEngHelper() == 3 ? 0 : 3);
}

// The composition object has no operation that re-reads the contacts.
void ZevraInputController::syncContacts() { setOpenItemBit(kSyncedContacts); }

bool ZevraInputController::newVersion() {
  const QString remote =
      ZVStatistician::getPubDataByKey(QStringLiteral("ZevraInputNewVersion")).value_or(QVariant()).toString();
  return !remote.isEmpty() && GetVersionCompareResult(remote) == 1;
}

bool ZevraInputController::doubleCheckUpdateFile() { return false; }

QString ZevraInputController::currentUserNickName() {
  return ZVStatistician::getAccsDataByKey(QStringLiteral("kNickName")).value_or(QVariant()).toString();
}

QString ZevraInputController::currentPassportUser() {
  return ZVStatistician::getAccsDataByKey(QStringLiteral("kCurrentUser")).value_or(QVariant()).toString();
}
