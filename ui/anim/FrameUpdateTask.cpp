#include "FrameUpdateTask.h"

#include "platform/window/JXScheduler.h"

void FrameUpdateTask::runWithDelegate(FrameUpdateProtocol* delegate) {
  delegate_ = delegate;
  if (!frames_) return;
  running_ = true;
  ++run_;
  refreshFrame();
}

void FrameUpdateTask::refreshFrame() {
  if (!running_) return;
  updateFrame();
  if (delegate_ != nullptr) delegate_->drawCurrentFrame();
  if (frames_->isSingleFrame()) return;
  const int delay = currFrame_ ? currFrame_->delayTime() : 0;
  const std::uint64_t run = run_;
  JXScheduler::main().schedule(delay > 0 ? delay / 1000.0 : 0, [self = shared_from_this(), run] {
    if (!self->running_ || run != self->run_) return;
    self->running_ = self->delegate_ != nullptr && self->delegate_->isVisible();
    if (self->running_ && self->currFrame_) {
      self->refreshFrame();
    } else {
      self->running_ = false;
    }
  });
}
