// The host of the emoji panel plug-in ("ZVEmojiPanelBundle", see
// ZVPlugInInterface.h), and the emoji popup's background.
//
// The panel is opened by three actions, each with a source tag kept with
// the plug-in while the panel is open (the tag is also the mark that it is
// open): "emoup3" (the popup's "more" button, through the notification
// listener), "emoup5" (the input menu's emoji item) and "emoup7"
// (Control+Shift+E). Each opening counts its tag; each pick counts
// "emoup4", "emoup6" or "emoup8" and reaches the client through
// kZVNotifyCommitEmoji ("kZVCommitEmojiKey"), which the listener turns into
// a commit. Class functions, main thread only.
#pragma once

#include "platform/JXNotification.h"
#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QString>

#include <optional>

class ZVEmojiPanelPlugIn;

class ZVEmojiUtil {
 public:
  // The plug-in instance, made by the first look-up that finds it and kept
  // for the process; null when there is none (every call looks again).
  static ZVEmojiPanelPlugIn* getEmojiPanelBundle();

  // Opens the panel at the current client's caret line (the origin of its
  // caret rectangle; (0, 0) without a client) unless it is open already;
  // counts `source` whenever it was closed, plug-in or not.
  static void openEmojiPanel(const QString& source);
  // Closes the panel when it is open and the plug-in allows it.
  static void closeEmojiPanel();
  // The plug-in's "kEmojiPanelCommit": counts the pick by the source tag,
  // closes the panel (when allowed) and posts kZVNotifyCommitEmoji.
  static void commitEmoji(const JXNotification& note);

  // The source tag of the open panel; none while it is closed.
  static std::optional<QString> source();

  // The popup's background: the nine pieces of the image
  // "emoji_window_rect" (10-point corners), cut once.
  static void build();
  // A new image of `size` (points, at the screen's density) holding the
  // nine pieces drawn over its whole area.
  static QImage getBGImageWithSize(JXSize size);

  // Tests: forget the plug-in instance (deleting it) and its open state, so
  // that the next call looks for the plug-in again.
  static void forgetPlugInForTesting();
};
