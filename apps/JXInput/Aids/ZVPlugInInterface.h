// What a plug-in module of the input method provides, and what the input
// method gives it. The emoji panel and the handwriting pad are plug-ins
// that the system does not ship: each is one loadable module in the
// plug-in folder (JXFolders::plugIns()), named after its principal class,
// "ZVEmojiPanelBundle.so" or "ZVHandInputBundle.so".
//
// A module exports one C function, ZVPlugInCreate (kZVPlugInFactory). The
// host calls it with the id of the interface it wants and the host's
// services; the module answers a new instance of that interface, or null
// when it does not implement that id (an id names one version of one
// interface: a changed interface gets a new id). The instance lives for the
// rest of the process. Modules are built with the same compiler and Qt as
// the input method. Everything here runs on the main thread.
#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

// The interface ids.
inline constexpr char kZVEmojiPanelInterfaceId[] = "com.zevra.inputmethod.jx.EmojiPanel/1";
inline constexpr char kZVHandInputInterfaceId[] = "com.zevra.inputmethod.jx.HandInput/1";

// The exported factory's name and type.
inline constexpr char kZVPlugInFactory[] = "ZVPlugInCreate";
struct ZVPlugInHost;
using ZVPlugInFactory = void* (*)(const char* interfaceId, const ZVPlugInHost* host);

// The host's services, valid for the life of the process.
struct ZVPlugInHost {
  // Posts a notice on the input method's process-local centre
  // (JXNotificationCenter::defaultCenter()), no sender object.
  void (*post)(const QString& name, const QVariantMap& userInfo);
};

// The emoji panel (kZVEmojiPanelInterfaceId). It posts "kEmojiPanelCommit"
// with "kEmojiPanelCommitKey" (the emoji) when the user picks one, and
// "kEmojiPanelClose" when it closes by itself.
class ZVEmojiPanelPlugIn {
 public:
  virtual ~ZVEmojiPanelPlugIn() = default;
  // Shows the panel at (x, y), the screen point in the system's coordinates
  // (bottom left of the primary screen, y up).
  virtual void openAtPosition(double x, double y) = 0;
  // Whether the panel may be closed now.
  virtual bool canClose() = 0;
  virtual void close() = 0;
};

// The handwriting pad (kZVHandInputInterfaceId). It posts "kHandInputCommit"
// with "kHandInputCommitMode" (an integer: how the text was chosen) and
// "kHandInputCommitKey" (the text, "delete" for a deletion), and
// "kHandInputClose" when the pad closes.
class ZVHandInputPlugIn {
 public:
  virtual ~ZVHandInputPlugIn() = default;
  // Opens the pad at (x, y) (the system's coordinates); `guide` asks for
  // the first-use guide, and `guideView` (null without one) is the view
  // playing it, which the plug-in takes over.
  virtual void openAtPosition(double x, double y, bool guide, QWidget* guideView) = 0;
};
