// The English helper's cloud circle: a small white circle with a breathing
// cloud that grows in while the cloud agent is asked and shrinks away when
// the answer is in. Animation types ("In", "Out") are queued (ZVQueue): an
// "In" starts at once through the queue's notice, anything else waits for
// the next tick of a one-second timer. The steps are chained with delayed
// steps, and the circle's scale and the cloud's opacity are timed layer
// animations (JXAnimLayer); every delay, tick and animation end runs on
// JXScheduler::main(), so tests step the timeline by hand. When a closing
// sequence ends after an "In" was played, "animationComplete" is posted on
// the process's notification centre. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "platform/window/JXAnimation.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <list>
#include <memory>

// The notice posted when a closing sequence has ended.
inline constexpr const char* kNotificationAnimationComplete = "animationComplete";

class ZVCircleView : public QWidget {
 public:
  // `frame` is the view's size (its origin is its parent's business).
  explicit ZVCircleView(const JXRect& frame, QWidget* parent = nullptr);
  ~ZVCircleView() override;

  // Queues `type` ("In", "Out"); nothing else happens here.
  void animationByType(const QString& type);
  // Drops the pending "Out" steps and the pending end notice, forgets the
  // grown-in state and detaches the cloud. The timer and the queue stay.
  void cancelAnimation();

  // The state, for the cloud view and tests.
  JXRect innerRect() const { return m_innerRect; }
  bool hasInZoomOut() const { return m_hasInZoomOut; }
  bool hasPlayedIn() const { return m_init; }
  bool isTicking() const { return m_tickPending; }
  const QVariantList& queue() const { return m_queue; }
  bool isCloudAttached() const { return m_cloudAttached; }
  bool isBreathing() const;
  // The circle's scale and the cloud's opacity as shown now.
  double presentedScale() const;
  double presentedCloudOpacity() const;
  JXAnimLayer* circleLayer() const { return m_circleLayer; }
  JXAnimLayer* cloudLayer() const { return m_cloudLayer; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Pending;

  void startCheckQueue();
  void playQueueLastAnimation();
  void playAnimatinByType(const QString& type);
  void circleAnimation(const QString& type);
  void zoomAnimation(const QString& type);
  void cloudAnimation(const QString& type);
  void sendAnimCompNot();

  // Runs `step` after `delay` seconds, remembered under (`name`, `type`)
  // so that it can be cancelled.
  void perform(const char* name, const QString& type, double delay, std::function<void()> step);
  void cancelPerform(const char* name, const QString& type);
  bool hasPending(const char* name) const;
  // A transaction of `duration` seconds: the circle's scale to `scale` and,
  // when `cloudOpacity` is set, the cloud's opacity; `done` runs at its end.
  void transaction(double duration, double scale, const double* cloudOpacity, std::function<void()> done);
  void stopTimer();
  void armTimer();

  JXAnimLayer* m_circleLayer = nullptr;
  JXAnimLayer* m_cloudLayer = nullptr;
  QPainterPath m_circlePath;
  JXRect m_innerRect;
  bool m_cloudAttached = false;
  bool m_hasInZoomOut = false;
  bool m_init = false;
  bool m_closing = false;  // a closing sequence is under way
  QVariantList m_queue;
  JXDelayedStep m_timer;
  bool m_tickPending = false;
  std::list<std::unique_ptr<Pending>> m_pending;
  int m_observer = 0;
};
