// A view that plays an AnimationFrames: showFrames starts (or resumes) a
// FrameUpdateTask, which steps while the view's window is visible; each
// paint draws the task's current frame into the view's bounds. Main thread
// only.
#pragma once

#include "AnimationFrames.h"
#include "FrameUpdateTask.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

#include <memory>

class ZVAnimImageView : public QWidget, public FrameUpdateProtocol {
 public:
  explicit ZVAnimImageView(QWidget* parent = nullptr);
  // Stops and drops the task.
  ~ZVAnimImageView() override;

  const std::shared_ptr<AnimationFrames>& aniFrames() const { return m_aniFrames; }
  void setAnimationFrames(std::shared_ptr<AnimationFrames> frames) { m_aniFrames = std::move(frames); }
  // showFrames with aniFrames, when there are any.
  void showAnimations();
  // Plays `frames`: when the task already plays these very frames a running
  // task is left alone and a stopped one runs again from where it stopped;
  // otherwise the old task is stopped and a new one made.
  void showFrames(const std::shared_ptr<AnimationFrames>& frames);

  // Size (points) and image of aniFrames' first frame; zero and null
  // without one.
  JXSize maxImageSize() const;
  QImage firstFrame() const;

  // The view's window is visible (hides QWidget::isVisible on this class).
  bool isVisible() const override;
  // Schedules a repaint.
  void drawCurrentFrame() override;

  const std::shared_ptr<FrameUpdateTask>& currTask() const { return m_currTask; }
  const QVariant& tagObj() const { return m_tagObj; }
  void setTagObj(const QVariant& tag) { m_tagObj = tag; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<AnimationFrames> m_aniFrames;
  std::shared_ptr<FrameUpdateTask> m_currTask;
  QVariant m_tagObj;
};
