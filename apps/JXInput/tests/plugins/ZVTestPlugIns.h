// The control functions of the test plug-ins, which the tests find in the
// loaded module with dlsym: they read what the host called and make the
// plug-in post its notices. Main thread only.
#pragma once

extern "C" {
// The emoji panel. Calls are logged as "make", "open:<x>,<y>", "canClose",
// "close", one a line.
using ZVTestEmojiPanelCalls = const char* (*)();
using ZVTestEmojiPanelSetCanClose = void (*)(bool);
// Posts "kEmojiPanelCommit" with the emoji (without the key for null).
using ZVTestEmojiPanelPick = void (*)(const char* emoji);
// Posts "kEmojiPanelClose".
using ZVTestEmojiPanelCloseBySelf = void (*)();
// Clears the log and lets the panel close again.
using ZVTestEmojiPanelReset = void (*)();

// The handwriting pad. Calls are logged as "make" and
// "open:<x>,<y>,guide=<0|1>,view=<0|1>", one a line.
using ZVTestHandInputCalls = const char* (*)();
// Posts "kHandInputCommit" with the mode and the text (without the text
// key for null).
using ZVTestHandInputCommit = void (*)(int mode, const char* text);
// Posts "kHandInputClose".
using ZVTestHandInputClose = void (*)();
using ZVTestHandInputReset = void (*)();
// The guide view handed over by the last open (null without one).
using ZVTestHandInputGuideView = void* (*)();
}
