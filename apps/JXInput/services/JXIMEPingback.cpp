/*
 * Sends two kinds of report as GET requests to the address named "pingback". The install report is
 * tied to a marker file in the user cache, which is removed only after a 2xx answer, so every
 * failure leaves it in place for the next try. The daily report is driven by the main scheduler's
 * timer. Each firing checks the day stored in a property list, sends the request on a detached
 * thread with at most one in flight, and hands the answer back to the main thread, which records
 * the day and reads a possible newer version. Pingback keeps an older install report that is sent
 * once per installed version.
 */
#include "JXIMEPingback.h"

#include "ZVInputSource.h"
#include "apps/JXInput/core/core_bridge.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXBundle.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/JXWebRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <new>
#include <thread>

namespace {

const QString kAddressName = QStringLiteral("pingback");
const QString kLastDayKey = QStringLiteral("lastPingBackDay");

// Only a reply that was sent and finished without a transport error, with a status from 200 to
// 299, counts. So 204 counts, while 301 and 500 do not.
bool answered(const JXWebRequest::Reply& r) {
  return r.sent && r.finished && !r.transportError && r.status >= 200 && r.status < 300;
}

// A base that ends in '/' is joined to the path directly, and any other base gets one '/' between
// them. An empty base gives an empty result, and every caller then sends nothing.
QString endpoint(const QString& path) {
  const QString base = JXIMEPingback::serviceAddress();
  if (base.isEmpty()) return {};
  return base + (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + path;
}

// Runs `work` on a thread of its own; a thread that cannot be had (or
// memory that runs out inside it) drops the report, to be tried again.
void detach(std::function<void()> work) {
  try {
    std::thread([work = std::move(work)] {
      // The catch inside the thread matters because an exception that escapes a thread's function
      // ends the whole process.
      try {
        work();
      } catch (const std::bad_alloc&) {
      }
    }).detach();
  } catch (const std::exception&) {
  }
}

}  // namespace

JXIMEPingback& JXIMEPingback::sharedInstance() {
  // Detached report threads capture this object, so because it is never destroyed they cannot
  // outlive it.
  static JXIMEPingback* const instance = new JXIMEPingback;  // never destroyed
  return *instance;
}

QString JXIMEPingback::serviceAddress() { return JXAddresses::address(kAddressName); }

QString JXIMEPingback::installMarkerPath() {
  return JXFolders::userCache() + QStringLiteral("/com.zevra.JXInput.installType");
}

QString JXIMEPingback::pingbackRecordPath() { return GetUserImPath() + QStringLiteral("pbRec.plist"); }

// ---- install report ---------------------------------------------------------------------

void JXIMEPingback::sendInstallPingback() {
  detach([this] { sendInstallPingbackNow(); });
}

// The marker must exist, an endpoint must be set and the answer must be 2xx before the marker is
// removed. The result is the removal's, so a failure at any step leaves the marker for a later
// call.
bool JXIMEPingback::sendInstallPingbackNow() {
  const QString marker = installMarkerPath();
  if (!QFileInfo::exists(marker)) return false;
  const QString url = endpoint(QStringLiteral("macjxinstall.gif"));
  if (url.isEmpty()) return false;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("h"), GetUUID());
  query.addQueryItem(QStringLiteral("v"), GetInputMethodVersion().value_or(QString()));
  if (!answered(JXWebRequest::get(url, query, kTimeoutMs))) return false;
  return QFile::remove(marker);
}

// ---- daily report -----------------------------------------------------------------------

QString JXIMEPingback::today() const {
  // The local date is used, so the reported day changes at local midnight.
  const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
  return now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool JXIMEPingback::needPingbackToday() const {
  // An unreadable record counts as never reported. Otherwise the stored "yyyy-MM-dd" text is
  // compared with today's, and a missing key reads as an empty text, which also differs.
  const auto record = JXPropertyList::readDictionary(pingbackRecordPath());
  if (!record) return true;
  return record->value(kLastDayKey).toString() != today();
}

void JXIMEPingback::savePingbackData() {
  // The existing record is read first so its other keys survive. The parent folder is created
  // before writing because the first save may find none.
  QVariantMap record = JXPropertyList::readDictionary(pingbackRecordPath()).value_or(QVariantMap());
  QDir().mkpath(QFileInfo(pingbackRecordPath()).absolutePath());
  record.insert(kLastDayKey, today());
  JXPropertyList::writeFile(pingbackRecordPath(), record);
}

QString JXIMEPingback::getLastDayWordCount() const {
  return QString::number(ZVStatistician::sharedInstance().getLastDayCountByKey(QStringLiteral("wc")));
}

QUrlQuery JXIMEPingback::dailyQuery() const {
  QUrlQuery query;
  // Every field is sent as key=value, an empty value too: QUrlQuery writes
  // a null text as the bare key.
  auto add = [&query](const QString& key, const QString& value) {
    query.addQueryItem(key, value.isNull() ? QStringLiteral("") : value);
  };
  add(QStringLiteral("sv"), GetSystemVersion());
  add(QStringLiteral("md"), GetHardwareModel());
  add(QStringLiteral("h"), GetUUID());
  add(QStringLiteral("v"), GetJXInputMethodVersion().value_or(QString()));
  add(QStringLiteral("wc"), getLastDayWordCount());
  add(QStringLiteral("imli"), ZVInputSource::getPingbackInputSourceString());
  return query;
}

// The old timer is stopped first so that repeated calls never leave two running. The first
// one-shot firing replaces m_pingbackTimer with the repeating timer's id, so stopTimer cancels
// whichever one is current.
void JXIMEPingback::startPingbackAfter(double seconds) {
  stopTimer();
  JXScheduler& scheduler = JXScheduler::main();
  // The first firing after `seconds`, then every interval.
  m_pingbackTimer = scheduler.schedule(seconds, [this] {
    sendPingback();
    m_pingbackTimer = JXScheduler::main().schedule(
        m_pingbackInterval, [this] { sendPingback(); }, true);
  });
}

void JXIMEPingback::stopTimer() {
  if (m_pingbackTimer != 0) JXScheduler::main().cancel(m_pingbackTimer);
  m_pingbackTimer = 0;
}

void JXIMEPingback::sendPingback() {
  // Test mode bypasses the thread and the in-flight guard entirely.
  if (m_synchronous) {
    sendPingbackNow();
    return;
  }
  if (!needPingbackToday()) return;
  const QString url = endpoint(QStringLiteral("macjxversion.txt"));
  if (url.isEmpty()) return;
  {
    std::lock_guard<std::mutex> guard(m_sending);
    if (m_inFlight) return;  // the last firing's request is still out
    m_inFlight = true;
  }
  // The query is built on the calling thread, so the detached thread only performs the request.
  const QUrlQuery query = dailyQuery();
  detach([this, url, query] {
    const JXWebRequest::Reply reply = JXWebRequest::get(url, query, kTimeoutMs);
    const bool ok = answered(reply);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // The queued call runs on the main thread, which clears m_inFlight and, only on success,
    // records the day. A failed answer just clears the flag, so the next firing tries again.
    QMetaObject::invokeMethod(
        app,
        [this, ok, reply] {
          {
            std::lock_guard<std::mutex> guard(m_sending);
            m_inFlight = false;
          }
          if (ok) handleDailyAnswer(reply.status, reply.body);
        },
        Qt::QueuedConnection);
  });
}

// This is the blocking form of sendPingback, with the same day and address checks; it returns true
// only for a 2xx answer.
bool JXIMEPingback::sendPingbackNow() {
  if (!needPingbackToday()) return false;
  const QString url = endpoint(QStringLiteral("macjxversion.txt"));
  if (url.isEmpty()) return false;
  const JXWebRequest::Reply reply = JXWebRequest::get(url, dailyQuery(), kTimeoutMs);
  if (!answered(reply)) return false;
  handleDailyAnswer(reply.status, reply.body);
  return true;
}

void JXIMEPingback::handleDailyAnswer(int, const QByteArray& body) {
  // The day is saved before the version check, and the status is not used.
  savePingbackData();
  checkIfHaveNewVersion(pingbackDictWithData(body));
}

// Empty data or invalid UTF-8 yields an empty map. Whitespace-separated tokens without '=' are
// skipped, and each other token maps its text before the first '=' to the text up to the second.
// For example, "version=2.1 x=y=z foo" gives {version:"2.1", x:"y"}, and a repeated key keeps its
// last value.
QVariantMap JXIMEPingback::pingbackDictWithData(const QByteArray& data) {
  QVariantMap out;
  if (data.isEmpty()) return out;
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(data);
  if (decoder.hasError()) return out;
  static const QRegularExpression separators(QStringLiteral("\\s+"));
  const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    if (!part.contains(QLatin1Char('='))) continue;
    const QStringList kv = part.split(QLatin1Char('='));
    out.insert(kv.at(0), kv.at(1));
  }
  return out;
}

bool JXIMEPingback::checkIfHaveNewVersion(const QVariantMap& reply) {
  // ZevraInputNewVersion is written on every answer, even an empty one. JXInputNewVersion becomes
  // "YES" only for a non-empty version for which GetVersionCompareResult answers 1.
  const QString version = reply.value(QStringLiteral("version")).toString();
  ZVStatistician::setPubDataValue(version, QStringLiteral("ZevraInputNewVersion"));
  if (version.isEmpty() || GetVersionCompareResult(version) != 1) return false;
  ZVStatistician::setPubDataValue(QStringLiteral("YES"), QStringLiteral("JXInputNewVersion"));
  return true;
}

// ---- the older install report --------------------------------------------------------

Pingback& Pingback::sharedPingback() {
  static Pingback* const instance = new Pingback;  // never destroyed
  return *instance;
}

QString Pingback::reInstallPath() { return JXFolders::userCache() + QStringLiteral("/com.zevra.reInstall"); }

bool Pingback::reInstall() const { return QFileInfo::exists(reInstallPath()); }

void Pingback::deleteReInstall() { QFile::remove(reInstallPath()); }

void Pingback::pingServer() {
  const QString version = GetInputMethodVersion().value_or(QString());
  // A stored "0" differs from any other installed version, so a failed report is retried on the
  // next call.
  if (core_pingBackVersion() == version) return;
  const QString url = endpoint(QStringLiteral("macinstall.gif"));
  if (url.isEmpty()) return;
  const QDateTime installed = QFileInfo(JXBundle::main().resourcesFolder()).lastModified();
  // The elapsed seconds since the resources folder was last modified; an invalid time sends 0.
  const qint64 seconds = installed.isValid() ? installed.secsTo(QDateTime::currentDateTime()) : 0;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("h"), GetUUID());
  query.addQueryItem(QStringLiteral("r"), GetQuDao());
  query.addQueryItem(QStringLiteral("v"), version);
  query.addQueryItem(QStringLiteral("d"), QString::number(seconds));
  query.addQueryItem(QStringLiteral("i"), QString::number(GetCFBundleName()));
  core_set_pingBackVersion(answered(JXWebRequest::get(url, query, JXIMEPingback::kTimeoutMs)) ? version
                                                                                              : QStringLiteral("0"));
}
