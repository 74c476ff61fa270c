/*
 * Keeps one process-wide record holding the plug-in instance and the two observer tokens, where a
 * token of 0 means no observer. openHandInput loads the plug-in, opens the pad and then registers
 * the observers. commitCandstr counts and relays each commit, and removeObserver drops both tokens
 * when the close notice arrives. Because registration is skipped while a commit token is set,
 * repeated opens before a close leave a single observer pair.
 */
#include "ZVHandUtil.h"

#include "ZVGuidedHandViewGenerator.h"
#include "ZVPlugInInterface.h"
#include "ZVPlugInLoader.h"
#include "common/ZVSharedNames.h"
#include "common/ZVStatistician.h"
#include "platform/JXFolders.h"
#include "platform/JXNotificationCenter.h"
#include "ui/anim/ZVAnimImageView.h"

#include <memory>

namespace {

struct PadRecord {
  std::unique_ptr<ZVHandInputPlugIn> instance;
  int commitToken = 0;
  int closeToken = 0;
};

// A function-local static, built on first use and kept for the process.
PadRecord& padRecord() {
  static PadRecord r;
  return r;
}

void addObservers() {
  PadRecord& r = padRecord();
  // Only the commit token is checked, because both tokens are always set and cleared together.
  if (r.commitToken != 0) return;  // they stand already
  JXNotificationCenter& centre = JXNotificationCenter::defaultCenter();
  r.commitToken =
      centre.addObserver(zvnotice::kHandInputCommit, [](const JXNotification& n) { ZVHandUtil::commitCandstr(n); });
  r.closeToken =
      centre.addObserver(zvnotice::kHandInputClose, [](const JXNotification&) { ZVHandUtil::removeObserver(); });
}

}  // namespace

ZVHandInputPlugIn* ZVHandUtil::getHandInputBundle() {
  PadRecord& r = padRecord();
  if (!r.instance)
    r.instance.reset(
        static_cast<ZVHandInputPlugIn*>(ZVLoadPlugIn(QStringLiteral("ZVHandInputBundle"), kZVHandInputInterfaceId)));
  return r.instance.get();
}

QString ZVHandUtil::resourcesFolder() { return JXFolders::plugIns() + QStringLiteral("/ZVHandInputBundle/Resources"); }

QString ZVHandUtil::guidePath() { return resourcesFolder() + QStringLiteral("/guide-handAnim.png"); }

void ZVHandUtil::openHandInput(bool guide) {
  ZVHandInputPlugIn* pad = getHandInputBundle();
  if (pad == nullptr) return;
  if (guide) {
    // The pad takes the view over.
    ZVAnimImageView* view = ZVGuidedHandViewGenerator::sharedInstance().generatorWithAPNGPath(guidePath());
    pad->openAtPosition(0, 0, true, view);
  } else {
    pad->openAtPosition(0, 0, false, nullptr);
  }
  // The guided pad commits too: the first handwriting session is the
  // guided one.
  addObservers();
}

void ZVHandUtil::commitCandstr(const JXNotification& note) {
  // A missing mode key converts to 0, so no counter is counted for it.
  const int mode = note.userInfo.value(zvnoticekey::kHandInputCommitMode).toInt();
  static const char* const kCounters[] = {"hand2", "hand3", "hand4"};
  // Mode 1 counts "hand2" and mode 3 counts "hand4"; any other mode counts nothing but is still
  // relayed.
  if (mode >= 1 && mode <= 3) ZVStatistician::sharedInstance().addCountByKey(QLatin1String(kCounters[mode - 1]));
  const auto text = note.userInfo.constFind(zvnoticekey::kHandInputCommit);
  // The mode is already counted even when there is no text to relay.
  if (text == note.userInfo.constEnd() || !text->isValid()) return;
  JXNotificationCenter::defaultCenter().post(
      {zvnotice::kCommitHandWriting, QString(), {{zvnoticekey::kCommitHandWriting, text->toString()}}});
}

void ZVHandUtil::removeObserver() {
  PadRecord& r = padRecord();
  JXNotificationCenter& centre = JXNotificationCenter::defaultCenter();
  if (r.commitToken != 0) centre.removeObserver(r.commitToken);
  if (r.closeToken != 0) centre.removeObserver(r.closeToken);
  // Zeroing the tokens lets the next open register the observers again.
  r.commitToken = r.closeToken = 0;
}

bool ZVHandUtil::isObserving() { return padRecord().commitToken != 0; }

void ZVHandUtil::forgetPlugInForTesting() {
  removeObserver();
  // The observers are removed first, so no notice reaches the instance after it is deleted.
  padRecord().instance.reset();
}
