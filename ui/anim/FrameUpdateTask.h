// Steps an animation on the main loop (JXScheduler::main()): each step hands
// out the next frame, asks the view to redraw, and schedules the following
// step after the frame's delay. A looping animation plays while its view's
// window is visible; a one-shot one ends after its last frame; a single frame
// is drawn once and schedules nothing. Main thread only.
#pragma once

#include "AnimationFrames.h"

#include <cstdint>
#include <memory>

// What a player's view offers its task.
class FrameUpdateProtocol {
 public:
  virtual ~FrameUpdateProtocol() = default;
  // Whether the view's window is visible.
  virtual bool isVisible() const = 0;
  // Asks for the current frame to be drawn (a redisplay, not a paint now).
  virtual void drawCurrentFrame() = 0;
};

// Made through std::make_shared: a scheduled step holds the task until it
// has run, so the view may drop its task at any time.
class FrameUpdateTask : public std::enable_shared_from_this<FrameUpdateTask> {
 public:
  explicit FrameUpdateTask(std::shared_ptr<AnimationFrames> frames) : m_frames(std::move(frames)) {}

  const std::shared_ptr<AnimationFrames>& frames() const { return m_frames; }
  // The frame last handed out (null before the first or after the end).
  const std::shared_ptr<AnimFrame>& currFrame() const { return m_currFrame; }

  // Stores the view (not owned: the view stops the task before it goes)
  // and, with frames, starts stepping from where the frames stand.
  void runWithDelegate(FrameUpdateProtocol* delegate);
  // Ends the stepping; a step already scheduled does nothing when it runs.
  void stop() { m_running = false; }
  bool isRunning() const { return m_running; }

  // The current frame becomes the frames' next one.
  void updateFrame() { m_currFrame = m_frames ? m_frames->nextFrame() : nullptr; }
  // One step, only while running (see the header's opening).
  void refreshFrame();

 private:
  std::shared_ptr<AnimationFrames> m_frames;
  std::shared_ptr<AnimFrame> m_currFrame;
  FrameUpdateProtocol* m_delegate = nullptr;
  bool m_running = false;
  // Counts the starts, so that a step scheduled before a stop and a new
  // start finds itself outdated and the animation never runs twice over.
  std::uint64_t m_run = 0;
};
