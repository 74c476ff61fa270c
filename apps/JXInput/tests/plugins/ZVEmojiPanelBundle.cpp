// A test emoji panel: records the host's calls, answers canClose as the
// test sets it, and posts a pick or a close on command.
#include "apps/JXInput/Aids/ZVPlugInInterface.h"

#include <QByteArray>
#include <cstring>

namespace {

// Emulates an emoji panel plug-in for tests, keeping its state in module globals so every panel
// made here shares one log and one canClose flag. ZVPlugInCreate makes a panel only for the emoji
// interface and keeps the host; each host call on the panel appends a line to the log, which
// ZVTestEmojiPanelCalls returns. The pick and close functions post notices through the saved host,
// so they need ZVPlugInCreate to have run first.
const ZVPlugInHost* g_host = nullptr;
QByteArray g_calls;
bool g_canClose = true;

void log(const QByteArray& call) { g_calls += call + '\n'; }

class TestEmojiPanel : public ZVEmojiPanelPlugIn {
 public:
  TestEmojiPanel() { log("make"); }
  void openAtPosition(double x, double y) override {
    log("open:" + QByteArray::number(x) + ',' + QByteArray::number(y));
  }
  bool canClose() override {
    log("canClose");
    return g_canClose;
  }
  void close() override { log("close"); }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* ZVPlugInCreate(const char* interfaceId, const ZVPlugInHost* host) {
  // Any other interface id gets null, so this module serves the emoji panel alone.
  if (std::strcmp(interfaceId, kZVEmojiPanelInterfaceId) != 0) return nullptr;
  g_host = host;
  // Cast to the interface type before it becomes void*, so the host can cast the pointer back to
  // ZVEmojiPanelPlugIn*.
  return static_cast<ZVEmojiPanelPlugIn*>(new TestEmojiPanel());
}

__attribute__((visibility("default"))) const char* ZVTestEmojiPanelCalls() { return g_calls.constData(); }
__attribute__((visibility("default"))) void ZVTestEmojiPanelSetCanClose(bool canClose) { g_canClose = canClose; }
__attribute__((visibility("default"))) void ZVTestEmojiPanelPick(const char* emoji) {
  QVariantMap info;
  if (emoji != nullptr) info.insert(QStringLiteral("kEmojiPanelCommitKey"), QString::fromUtf8(emoji));
  g_host->post(QStringLiteral("kEmojiPanelCommit"), info);
}
__attribute__((visibility("default"))) void ZVTestEmojiPanelCloseBySelf() {
  g_host->post(QStringLiteral("kEmojiPanelClose"), {});
}
// Leaves the saved host in place, so later picks still post.
__attribute__((visibility("default"))) void ZVTestEmojiPanelReset() {
  g_calls.clear();
  g_canClose = true;
}
}
