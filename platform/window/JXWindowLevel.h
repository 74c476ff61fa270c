// Window levels of the input method's own windows, as numbers: a window
// with a higher level stands in front of one with a lower level. Clients may
// report a level of their own (IMKClientState::windowLevel); a window that
// must stay above its client is raised to it, never lowered.
#pragma once

namespace JXWindowLevel {
constexpr long kNormal = 0;
constexpr long kFloating = 3;
// The system's screen-saver level: the status toast and the notification
// centre.
constexpr long kScreenSaver = 1000;
// The candidate window, the mode-state popup and the other windows of the
// input method: two below the highest level, one below the cursor's.
constexpr long kInputMethod = 2147483629;
constexpr long kMaximum = 2147483631;

// The level a window at `current` should take for a client at `client`:
// raised to the client's level when that is higher, otherwise unchanged.
constexpr long raisedFor(long current, long client) { return client > current ? client : current; }
}  // namespace JXWindowLevel
