/*
 * Runs the step loop: a start stores the view and bumps m_run, each step advances a frame and asks
 * for a redraw, then schedules the next step with a callback that holds the task itself.
 */
#include "FrameUpdateTask.h"

#include "platform/window/JXScheduler.h"

void FrameUpdateTask::runWithDelegate(FrameUpdateProtocol* delegate) {
  m_delegate = delegate;
  if (!m_frames) return;
  m_running = true;
  ++m_run;
  refreshFrame();
}

void FrameUpdateTask::refreshFrame() {
  if (!m_running) return;
  updateFrame();
  if (m_delegate != nullptr) m_delegate->drawCurrentFrame();
  if (m_frames->isSingleFrame()) return;
  const int delay = m_currFrame ? m_currFrame->delayTime() : 0;
  const std::uint64_t run = m_run;
  // Frame delays are in ms and the scheduler takes seconds, so 40 ms becomes 0.04.
  JXScheduler::main().schedule(delay > 0 ? delay / 1000.0 : 0, [self = shared_from_this(), run] {
    if (!self->m_running || run != self->m_run) return;
    self->m_running = self->m_delegate != nullptr && self->m_delegate->isVisible();
    if (self->m_running && self->m_currFrame) {
      self->refreshFrame();
    } else {
      self->m_running = false;
    }
  });
}
