// A test handwriting pad: records the host's calls, keeps the guide view
// it is handed, and posts commits and its close on command.
#include "apps/JXInput/Aids/ZVPlugInInterface.h"

#include <QByteArray>
#include <QWidget>

#include <cstring>

namespace {

const ZVPlugInHost* g_host = nullptr;
QByteArray g_calls;
// Deleted on the next open or a reset; one left at the end of the process
// is left alone (the application may be gone by then).
QWidget* g_guideView = nullptr;

void keepGuideView(QWidget* view) {
  delete g_guideView;
  g_guideView = view;
}

void log(const QByteArray& call) { g_calls += call + '\n'; }

class TestHandInput : public ZVHandInputPlugIn {
 public:
  TestHandInput() { log("make"); }
  void openAtPosition(double x, double y, bool guide, QWidget* guideView) override {
    log("open:" + QByteArray::number(x) + ',' + QByteArray::number(y) + ",guide=" + (guide ? "1" : "0") +
        ",view=" + (guideView != nullptr ? "1" : "0"));
    keepGuideView(guideView);
  }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* ZVPlugInCreate(const char* interfaceId, const ZVPlugInHost* host) {
  if (std::strcmp(interfaceId, kZVHandInputInterfaceId) != 0) return nullptr;
  g_host = host;
  return static_cast<ZVHandInputPlugIn*>(new TestHandInput());
}

__attribute__((visibility("default"))) const char* ZVTestHandInputCalls() { return g_calls.constData(); }
__attribute__((visibility("default"))) void ZVTestHandInputCommit(int mode, const char* text) {
  QVariantMap info{{QStringLiteral("kHandInputCommitMode"), mode}};
  if (text != nullptr) info.insert(QStringLiteral("kHandInputCommitKey"), QString::fromUtf8(text));
  g_host->post(QStringLiteral("kHandInputCommit"), info);
}
__attribute__((visibility("default"))) void ZVTestHandInputClose() {
  g_host->post(QStringLiteral("kHandInputClose"), {});
}
__attribute__((visibility("default"))) void ZVTestHandInputReset() {
  g_calls.clear();
  keepGuideView(nullptr);
}
__attribute__((visibility("default"))) void* ZVTestHandInputGuideView() { return g_guideView; }
}
