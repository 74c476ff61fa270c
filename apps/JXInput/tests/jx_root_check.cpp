// Reads the X screen for jxinput_xvfb_check.sh: given the xterm running the
// terminal client and JXInput's candidate window, checks that the window
// sits at the client's composition cell (row 2, column 12 of the 80 x 24
// terminal) and that the screen shows the page's fill inside it, above the
// terminal. Exit status 0 when both hold.
//   jx_root_check <xterm window id> <candidate window id>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Freer {
  void operator()(void* p) const { std::free(p); }
};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

bool boxOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, Box* out) {
  std::unique_ptr<xcb_get_geometry_reply_t, Freer> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  std::unique_ptr<xcb_translate_coordinates_reply_t, Freer> t(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
  if (!g || !t) return false;
  *out = {t->dst_x, t->dst_y, g->width, g->height};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jx_root_check <xterm window> <candidate window>\n");
    return 2;
  }
  const auto term = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const auto cand = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  Box t, w;
  if (!boxOf(c, screen->root, term, &t) || !boxOf(c, screen->root, cand, &w)) {
    std::fprintf(stderr, "a window is gone\n");
    return 1;
  }
  // xterm's text area: 80 x 24 cells inside a small inner border.
  const double cw = (t.w - 4) / 80.0, ch = (t.h - 4) / 24.0;
  const double caretX = t.x + 2 + 12 * cw, lineBottom = t.y + 2 + 3 * ch;
  std::printf("terminal %d,%d %dx%d; cell %.1fx%.1f; caret at %.0f,%.0f; window %d,%d %dx%d\n", t.x, t.y, t.w, t.h, cw,
              ch, caretX, lineBottom, w.x, w.y, w.w, w.h);
  bool ok = true;
  if (std::abs(w.x - caretX) > 2 * cw + 8 || std::abs(w.y - lineBottom) > ch + 8) {
    std::fprintf(stderr, "the candidate window is not at the caret\n");
    ok = false;
  }
  // One pixel inside the window's inner outline, below the candidates.
  const int px = w.x + w.w / 2, py = w.y + w.h - 15;
  std::unique_ptr<xcb_get_image_reply_t, Freer> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(px), int16_t(py), 1, 1, ~0u), nullptr));
  if (!image || xcb_get_image_data_length(image.get()) < 3) {
    std::fprintf(stderr, "cannot read the screen\n");
    return 1;
  }
  const uint8_t* p = xcb_get_image_data(image.get());  // B, G, R(, X) on a 24-bit screen
  std::printf("screen at %d,%d: %d %d %d\n", px, py, p[2], p[1], p[0]);
  if (p[2] != 245 || p[1] != 245 || p[0] != 245) {
    std::fprintf(stderr, "the page's fill is not on the screen there\n");
    ok = false;
  }
  xcb_disconnect(c);
  return ok ? 0 : 1;
}
