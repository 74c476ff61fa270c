// The drag of a candidate row out of the candidate window, behind a small
// interface: the standard session runs a QDrag and shows a puff where a
// deleted row vanished; tests install a double, since the offscreen
// platform has no drag loop. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QImage>
#include <QMimeData>
#include <QWidget>

#include <memory>

class ZVCandDragSession {
 public:
  virtual ~ZVCandDragSession() = default;

  // Drags `image` (the size of `source`'s bounds, its bottom-left corner at
  // `origin` in `source`'s views' coordinates) carrying `data`; returns
  // when the drag has ended, with the drop location in the window's views'
  // coordinates (origin at the window's bottom left, y upward).
  virtual JXPoint runDrag(QWidget& source, std::unique_ptr<QMimeData> data, const QImage& image, JXPoint origin) = 0;

  // Shows the puff of a dropped-out row centred at `screenPoint` (screen
  // coordinates: bottom left of the primary screen, y upward), `size`
  // points wide and high. It goes away by itself.
  virtual void showPoof(JXPoint screenPoint, JXSize size) = 0;

  // The session in use: the one installed with setCurrent, else the
  // standard one.
  static ZVCandDragSession& current();
  // Installs a session (not owned); nullptr restores the standard one.
  static void setCurrent(ZVCandDragSession* session);
};
