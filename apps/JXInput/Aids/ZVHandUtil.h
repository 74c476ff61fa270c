// The host of the handwriting pad plug-in ("ZVHandInputBundle", see
// ZVPlugInInterface.h). It opens the pad (the first time with an animated
// guide that it decodes and hands over as a view), and relays each text
// the pad commits to the input method core as kZVNotifyCommitHandWriting
// ("kZVCommitHandWritingKey"), counting "hand2" to "hand4" for commit modes
// 1 to 3. Its two observers ("kHandInputCommit", "kHandInputClose") stand
// from an open to the pad's close notice, registered once however often the
// pad is opened in between, so each text is relayed once. Class functions,
// main thread only.
#pragma once

#include "platform/JXNotification.h"

#include <QString>

class ZVHandInputPlugIn;

class ZVHandUtil {
 public:
  // The plug-in instance, made by the first look-up that finds it and kept
  // for the process; null when there is none (every call looks again).
  static ZVHandInputPlugIn* getHandInputBundle();

  // Opens the pad at (0, 0), with the guide view when `guide`; nothing
  // without the plug-in.
  static void openHandInput(bool guide);
  // "kHandInputCommit": counts the mode and relays the text, if any.
  static void commitCandstr(const JXNotification& note);
  // "kHandInputClose": removes the two observers.
  static void removeObserver();
  // Whether the observers stand.
  static bool isObserving();

  // The plug-in's resource folder, beside the module:
  // "<plug-in folder>/ZVHandInputBundle/Resources".
  static QString resourcesFolder();
  // The guide animation: "guide-handAnim.png" in that folder.
  static QString guidePath();

  // Tests: remove the observers and forget (delete) the plug-in instance.
  static void forgetPlugInForTesting();
};
