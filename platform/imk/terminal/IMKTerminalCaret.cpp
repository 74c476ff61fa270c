/*
 * Works out the screen rectangle of the cell where the terminal client's composition starts.
 * compositionCell picks the cell from the committed text, and cellRect maps a cell to pixels from
 * the window's geometry and the terminal's size in cells and pixels. measure fills a Terminal from
 * X (the window's size and its origin in root coordinates) and from TIOCGWINSZ, then hands it to
 * cellRect. measure and screenHeight share one X connection, made on first use and kept until
 * exit; parseRect reads the --caret argument.
 */
#include "IMKTerminalCaret.h"

#include <QStringList>

#include <sys/ioctl.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace IMKTerminalCaret {

// The client's screen: a title line, "committed:  " with one more line per
// line break of the committed text, then "composing:  " and the marked
// text, whose first character is the caret's place.
Cell compositionCell(const QString& committed) {
  // The title is row 0 and committed text starts on row 1, so "ab\ncd" puts the composition at row
  // 3, column 12.
  constexpr int kLabelWidth = 12;  // "composing:  "
  return {2 + static_cast<int>(committed.count(QLatin1Char('\n'))), kLabelWidth};
}

std::optional<IMKRect> cellRect(const Terminal& t, Cell cell) {
  // Zero rows, columns or window size would divide by zero below.
  if (t.rows <= 0 || t.columns <= 0 || t.window.width <= 0 || t.window.height <= 0) return std::nullopt;
  if (cell.row < 0 || cell.column < 0) return std::nullopt;
  // The text area is centred in the window (xterm keeps an inner border);
  // without a pixel size it fills the window.
  const bool known =
      t.textWidth > 0 && t.textHeight > 0 && t.textWidth <= t.window.width && t.textHeight <= t.window.height;
  // Example: an 800x600 window with a 780x580 text area and 80x24 cells gives cells 9.75 by about
  // 24.2 pixels, offset by 10 on each side.
  const double w = known ? t.textWidth : t.window.width;
  const double h = known ? t.textHeight : t.window.height;
  const double cw = w / t.columns, ch = h / t.rows;
  // A cell past the last row or column is clamped to it, so the caret stays inside the window.
  const int row = std::min(cell.row, t.rows - 1), column = std::min(cell.column, t.columns - 1);
  return IMKRect{t.window.x + (t.window.width - w) / 2 + column * cw, t.window.y + (t.window.height - h) / 2 + row * ch,
                 1, ch};
}

std::optional<IMKRect> parseRect(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toDouble(&ok);
    // This also bounds each value to plus or minus one million.
    if (!ok || !(v[i] >= -1e6 && v[i] <= 1e6)) return std::nullopt;  // NaN fails too
  }
  // Zero width or height is accepted; only negative sizes fail.
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return IMKRect{v[0], v[1], v[2], v[3]};
}

namespace {

struct Freer {
  // xcb replies are malloc'd and must be released with free.
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freer>;

struct Display {
  xcb_connection_t* c = nullptr;
  xcb_screen_t* screen = nullptr;
  Display() {
    // Without DISPLAY, screen stays null and every query returns nullopt.
    if (std::getenv("DISPLAY") == nullptr) return;
    int number = 0;
    c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // `number` is the screen index taken from the display name.
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    screen = it.rem > 0 ? it.data : nullptr;
  }
  ~Display() {
    if (c != nullptr) xcb_disconnect(c);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
};

// One connection for the client's life, made on first use.
Display& display() {
  // A failed connection is not retried later.
  static Display d;
  return d;
}

}  // namespace

std::optional<double> screenHeight() {
  Display& d = display();
  if (d.screen == nullptr) return std::nullopt;
  return d.screen->height_in_pixels;
}

std::optional<IMKRect> measure(unsigned long windowId, int terminalFd, Cell cell, double* height) {
  Display& d = display();
  // X window ids are 32 bits wide.
  if (d.screen == nullptr || windowId == 0 || windowId > 0xffffffffUL) return std::nullopt;
  const auto window = static_cast<xcb_window_t>(windowId);
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(d.c, xcb_get_geometry(d.c, window), nullptr));
  if (!geometry) return std::nullopt;
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(d.c, xcb_translate_coordinates(d.c, window, d.screen->root, 0, 0), nullptr));
  if (!origin) return std::nullopt;
  winsize size{};
  if (::ioctl(terminalFd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  Terminal t;
  t.window = {double(origin->dst_x), double(origin->dst_y), double(geometry->width), double(geometry->height)};
  t.rows = size.ws_row;
  t.columns = size.ws_col;
  t.textWidth = size.ws_xpixel;
  t.textHeight = size.ws_ypixel;
  std::optional<IMKRect> rect = cellRect(t, cell);
  // The height is written only when a rectangle is returned.
  if (rect && height != nullptr) *height = d.screen->height_in_pixels;
  return rect;
}

}  // namespace IMKTerminalCaret
