// Where the terminal client reports its caret: the screen rectangle, in
// device pixels with the origin at the top left of the X screen, of the cell
// where its composition starts. When the terminal names its X11 window
// (WINDOWID, set by xterm and others) the rectangle is measured from that
// window and the terminal's size in cells; else the client uses one given
// on its command line; else one near the top left of the primary screen.
#pragma once

#include "platform/imk/IMKTypes.h"

#include <QString>

#include <optional>

namespace IMKTerminalCaret {

// The text cell (row and column from 0) where the client's composition
// line starts, given the committed text it shows above it.
struct Cell {
  int row = 0;
  int column = 0;
};
Cell compositionCell(const QString& committed);

// The terminal's window as X reports it and its size in cells and pixels
// (TIOCGWINSZ; a terminal that gives no pixel size reports 0 there).
struct Terminal {
  IMKRect window;  // root coordinates, device pixels
  int rows = 0, columns = 0;
  int textWidth = 0, textHeight = 0;  // pixels of the text area, 0 if unknown
};
// The rectangle of one cell; nullopt when the sizes make no sense.
std::optional<IMKRect> cellRect(const Terminal& terminal, Cell cell);

// Parses the command line's "x,y,width,height" (pixels, top-left origin);
// nullopt for anything else.
std::optional<IMKRect> parseRect(const QString& text);

// The caret used when nothing better is known: near the top left.
constexpr IMKRect kTopLeft{40, 40, 2, 20};

// Measures the cell in the X window named by `windowId` on the display of
// the environment, filling `screenHeight` with the X screen's height;
// nullopt without a display, for an unknown window or when the terminal
// reports no size.
std::optional<IMKRect> measure(unsigned long windowId, int terminalFd, Cell cell, double* screenHeight);

// The X screen's height in pixels, when a display can be reached.
std::optional<double> screenHeight();

}  // namespace IMKTerminalCaret
