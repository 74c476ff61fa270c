// The reports to the maker's web service: the install report, sent once
// when the install marker is present, and the daily report, tried every
// 300 s until one is answered on the calendar day. Both are GETs to the
// address named "pingback" (platform/README.md); without one nothing is
// sent, no marker is removed and no day is recorded. Only a 2xx answer
// counts as sent. The daily reply may announce a newer version, recorded in
// the public statistics for the input menu.
#pragma once

#include "platform/window/JXScheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <mutex>

class JXIMEPingback {
 public:
  static constexpr double kPingbackInterval = 300.0;
  static constexpr int kTimeoutMs = 20000;

  static JXIMEPingback& sharedInstance();

  // The install report on a background thread; returns at once.
  void sendInstallPingback();
  // The same on the calling thread; true when the marker was removed.
  bool sendInstallPingbackNow();

  // The repeating daily timer on the main scheduler, first firing after
  // `seconds`.
  void startPingbackAfter(double seconds);
  void stopTimer();
  // The timer's action: when today was not reported yet, sends the daily
  // report (off the main thread; the answer is read on the main thread).
  void sendPingback();
  // The daily report on the calling thread; true when it was answered.
  bool sendPingbackNow();

  bool needPingbackToday() const;
  void savePingbackData();
  QUrlQuery dailyQuery() const;
  QString getLastDayWordCount() const;
  static QVariantMap pingbackDictWithData(const QByteArray& data);
  static bool checkIfHaveNewVersion(const QVariantMap& reply);

  static QString installMarkerPath();
  static QString pingbackRecordPath();
  // The service's address and the two reports' endpoints; empty when off.
  static QString serviceAddress();

  // Tests: the clock that decides the day (null: the system's), and
  // whether sendPingback works on the calling thread.
  void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
  void setSynchronousForTesting(bool on) { m_synchronous = on; }

 private:
  JXIMEPingback() = default;
  QString today() const;
  void handleDailyAnswer(int status, const QByteArray& body);

  JXScheduler::TimerId m_pingbackTimer = 0;
  double m_pingbackInterval = kPingbackInterval;
  std::function<QDateTime()> m_clock;
  bool m_synchronous = false;
  std::mutex m_sending;  // one daily request at a time
  bool m_inFlight = false;
};

// The older install report ("macinstall.gif"), kept for its callers; no
// program calls it.
class Pingback {
 public:
  static Pingback& sharedPingback();
  // Sends the report once per installed version; the engine setting
  // PingBackVersion records it (the version after a 2xx answer, "0" else).
  void pingServer();
  bool reInstall() const;
  void deleteReInstall();
  static QString reInstallPath();

 private:
  Pingback() = default;
};
