/*
 * Enables and selects fixed input sources, adds the text-input menu extra to the menu-bar
 * preference list, and uploads crash or usage files as multipart POSTs, all driven by ZVRunVerb
 * from a verb and its arguments. The ShowIcon methods pair switchOut, which enables a row's bundle
 * and may select its mode, with the menu-bar edit. The waiting verbs register a single observer
 * for the logout-continued notice, held in m_observer and replaced on each new wait, and ask the
 * caller to keep running so the action can fire later. send answers with the reply's status as
 * digits, or with a negative code.
 */
#include "ZVTools.h"

#include "common/ZVBundleInfo.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXFolders.h"
#include "platform/JXInputSources.h"
#include "platform/JXPropertyList.h"
#include "platform/JXWebRequest.h"

#include <QFile>
#include <QFileInfo>

// Each row pairs a bundle id, the source that is enabled, with a mode id, the source that is
// selected.
const ZVTools::SourceRow ZVTools::kZevraRow{QStringLiteral("com.zevra.inputmethod.zevra"),
                                            QStringLiteral("com.zevra.inputmethod.zevra.pinyin")};
const ZVTools::SourceRow ZVTools::kZevraWBRow{QStringLiteral("com.zevra.inputmethod.zevraWB"),
                                              QStringLiteral("com.zevra.inputmethod.zevraWB.wubi")};
const ZVTools::SourceRow ZVTools::kJXRow{QStringLiteral("com.kelvane.inputmethod.JXInput"),
                                         QStringLiteral("com.kelvane.inputmethod.JXInput.JXPinyin")};
const QString ZVTools::kLogoutContinued = QStringLiteral("com.apple.logoutContinued");
// Separates the parts of an upload body and is repeated in the body's Content-Type header.
const QByteArray ZVTools::kBoundary("---------------------------14737809831466499882746641449");

namespace {

// Accepted file sizes of an upload, in bytes.
constexpr qint64 kMinUpload = 1;
// 2097151 is 2 MiB less one byte, and the file read below stops at the same count. The post waits
// 20000 ms, which is twenty seconds.
constexpr qint64 kMaxUpload = 2097151;
constexpr int kUploadTimeoutMs = 20000;

// The named addresses of the two upload endpoints (scheme and host).
const QString kCrashAddress = QStringLiteral("crashUpload");
// Looked up by name through JXAddresses. An empty answer leaves the request without a URL.
const QString kUsageAddress = QStringLiteral("usageUpload");

QByteArray number(int n) { return QByteArray::number(n); }

// An address with the endpoint's path appended, without doubling a slash.
QString withPath(QString address, const QString& path) {
  while (address.endsWith(QLatin1Char('/'))) address.chop(1);
  // Every trailing slash is dropped first, so "host//" with "/usage3.php" gives "host/usage3.php".
  return address + path;
}

}  // namespace

ZVTools::~ZVTools() {
  // Removing the observer here keeps its callback, which holds this, from running after
  // destruction. 0 means none was registered.
  if (m_observer != 0) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_observer);
}

void ZVTools::waitAndSelect(void (ZVTools::*action)()) {
  // Any earlier wait is dropped first, so only one action is pending. The new action runs on each
  // logout-continued notice, since the observer stays registered after it fires.
  if (m_observer != 0) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_observer);
  m_observer = JXDistributedNotificationCenter::defaultCenter().addObserver(
      kLogoutContinued, [this, action](const JXNotification&) { (this->*action)(); });
}

void ZVTools::waitAndSelectZevra() { waitAndSelect(&ZVTools::selectZevraAndShowIcon); }
void ZVTools::waitAndSelectJX() { waitAndSelect(&ZVTools::selectJXAndShowIcon); }

void ZVTools::selectZevraAndShowIcon() {
  // Enables the source and selects its mode, then puts the input menu into the menu bar.
  selectZevraAndSwitchOut(true);
  selectShowInputMenuInMenuBarNeedsReload(true);
}
void ZVTools::selectZevraWBAndShowIcon() {
  selectZevraWBAndSwitchOut(true);
  selectShowInputMenuInMenuBarNeedsReload(true);
}
void ZVTools::selectJXAndShowIcon() {
  selectJXPinyinAndSwitchOut(true);
  selectShowInputMenuInMenuBarNeedsReload(true);
}

void ZVTools::selectZevraAndSwitchOut(bool select) { switchOut(kZevraRow, select); }
void ZVTools::selectZevraWBAndSwitchOut(bool select) { switchOut(kZevraWBRow, select); }
void ZVTools::selectJXPinyinAndSwitchOut(bool select) { switchOut(kJXRow, select); }

// The last installed source of each id wins; the registry's answers are
// not examined.
void ZVTools::switchOut(const SourceRow& row, bool select) {
  std::optional<QString> toEnable;
  std::optional<QString> toSelect;
  for (const JXInputSources::Source& s : JXInputSources::installedSources()) {
    if (s.id == row.bundleId)
      toEnable = s.id;
    else if (s.id == row.modeId)
      toSelect = s.id;
  }
  // If the bundle id is not found, nothing is enabled. The mode is selected only when it is found
  // and select is true.
  if (toEnable) JXInputSources::enable(*toEnable);
  if (select && toSelect) JXInputSources::select(*toSelect);
}

QString ZVMenuBarPreferencePath() {
  return JXFolders::userConfig() + QStringLiteral("/com.apple.systemuiserver.plist");
}

std::optional<qsizetype> ZVInputMenuInsertionIndex(const QStringList& menuExtras) {
  // An index is given only if the menu is not already listed, so it is never added twice.
  if (menuExtras.contains(kZVTextInputMenu)) return std::nullopt;
  if (const qsizetype clock = menuExtras.indexOf(kZVClockMenu); clock >= 0) return clock;
  // Without a clock, the menu goes second from last: 5 extras give index 3, and one or no extras
  // give 0.
  return menuExtras.size() < 2 ? 0 : menuExtras.size() - 2;
}

void ZVTools::selectShowInputMenuInMenuBarNeedsReload(bool reload) {
  // Returns quietly at each failure: no reload wanted, no readable dictionary, no menuExtras list,
  // or the menu already present. The write's result is not checked.
  if (!reload) return;
  const QString path = ZVMenuBarPreferencePath();
  auto dict = JXPropertyList::readDictionary(path);
  if (!dict) return;
  const QVariant extras = dict->value(QStringLiteral("menuExtras"));
  if (extras.typeId() != QMetaType::QVariantList) return;
  QVariantList list = extras.toList();
  QStringList names;
  // Non-string items become empty names, so each name's index matches its position in the list.
  for (const QVariant& v : list) names << (v.typeId() == QMetaType::QString ? v.toString() : QString());
  const auto at = ZVInputMenuInsertionIndex(names);
  if (!at) return;
  list.insert(*at, kZVTextInputMenu);
  (*dict)[QStringLiteral("menuExtras")] = list;
  JXPropertyList::writeFile(path, *dict);
}

QByteArray ZVTools::multipartBody(const QByteArray& content, const QString& field, const QString& fileName) {
  QByteArray body;
  // The body opens with CRLF before the first boundary and closes with the boundary followed by
  // "--". The field and file name go into the quoted header as given.
  body += "\r\n--" + kBoundary + "\r\n";
  body +=
      QStringLiteral("Content-Disposition: form-data; name=\"%1\"; filename=\"%2\"\r\n").arg(field, fileName).toUtf8();
  body += "Content-Type: application/octet-stream\r\n\r\n";
  body += content;
  body += "\r\n--" + kBoundary + "--\r\n";
  return body;
}

QByteArray ZVTools::send(const QString& path, const QString& kind) {
  // "No file": nothing, or no regular file once links are followed.
  const QFileInfo info(path);
  // -10000 means an empty path or no regular file there.
  if (path.isEmpty() || !info.isFile()) return number(-10000);
  // The real 64-bit size, so a file of a few GiB is never taken for a
  // small one.
  const qint64 size = info.size();
  // Out of range means 0 bytes, or 2097152 bytes (2 MiB) and up. Such a file is deleted before
  // -10001 returns.
  if (size < kMinUpload || size > kMaxUpload) {
    QFile::remove(path);
    return number(-10001);
  }

  QString url;
  QString field;
  QString fileName;
  JXWebRequest::Headers headers;
  if (kind == QLatin1String("crash")) {
    const QString address = JXAddresses::address(kCrashAddress);
    if (!address.isEmpty())
      url = withPath(address, QStringLiteral("/recv_p2pcrash.php")) + QStringLiteral("?software=macime");
    field = QStringLiteral("report");
    fileName = QStringLiteral("crashreport.zip");
  } else if (kind == QLatin1String("dbg")) {
    const QString address = JXAddresses::address(kUsageAddress);
    // The usage URL carries GetUUID, GetInputMethodVersion (empty when there is none) and GetQuDao
    // as h, v and r.
    if (!address.isEmpty())
      url = withPath(address, QStringLiteral("/usage3.php")) + QStringLiteral("?h=") + GetUUID() +
            QStringLiteral("&v=") + GetInputMethodVersion().value_or(QString()) + QStringLiteral("&r=") + GetQuDao();
    // Only the usage upload sends a User-Agent.
    headers.append(std::pair<QByteArray, QByteArray>("User-Agent", "mac_ime"));
    field = QStringLiteral("file");
    fileName = QStringLiteral("uxlog3.txt");
  } else {
    // An unknown kind gives -20000, the same code as a missing endpoint or an unsent request.
    return number(-20000);
  }
  // An empty endpoint: no request can be built.
  if (url.isEmpty()) return number(-20000);

  QByteArray content;
  // A file that cannot be opened leaves content empty, and the empty part is still posted.
  if (QFile f(path); f.open(QIODevice::ReadOnly)) content = f.read(kMaxUpload);
  // Prepended so Content-Type is the first header, ahead of the usage upload's User-Agent.
  headers.prepend(std::pair<QByteArray, QByteArray>("Content-Type", "multipart/form-data; boundary=" + kBoundary));
  const JXWebRequest::Reply reply =
      JXWebRequest::post(url, multipartBody(content, field, fileName), headers, kUploadTimeoutMs);
  if (!reply.sent) return number(-20000);

  QByteArray out = number(reply.status);
  // A transport error appends the digits 30000 to the status digits, so status 0 becomes "030000",
  // and the file is kept.
  if (reply.transportError) return out + number(30000);
  // Only a usage file is deleted after a reply, and only when there was no transport error; crash
  // files stay.
  if (kind == QLatin1String("dbg")) QFile::remove(path);
  return out;
}

QByteArray ZVRunVerb(ZVTools& tools, const QStringList& args, bool& keepRunning) {
  // keepRunning starts false. Only select and selectJX set it, since their work waits for a later
  // notice.
  keepRunning = false;
  const QString verb = args.value(0);
  // send's code is the only non-empty answer. Every other verb, an unknown or empty one included,
  // returns empty bytes.
  if (verb == QLatin1String("send")) return ZVTools::send(args.value(1), args.value(2));
  if (verb == QLatin1String("select")) {
    tools.waitAndSelectZevra();
    keepRunning = true;
  } else if (verb == QLatin1String("useZevra")) {
    tools.selectZevraAndShowIcon();
  } else if (verb == QLatin1String("selectNow")) {
    // Enables the bundle without selecting its mode, then adds the menu.
    tools.selectZevraAndSwitchOut(false);
    tools.selectShowInputMenuInMenuBarNeedsReload(true);
  } else if (verb == QLatin1String("useZevraWB")) {
    tools.selectZevraWBAndShowIcon();
  } else if (verb == QLatin1String("useJX")) {
    tools.selectJXAndShowIcon();
  } else if (verb == QLatin1String("selectJX")) {
    tools.waitAndSelectJX();
    keepRunning = true;
  }
  return {};
}
