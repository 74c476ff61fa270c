// The skin-package interface: records and the C functions over jpys
// packages and skn images.
#include "skn/skn_api.h"

#include <cstdlib>

void SKN_FreeImage(SKN_IMAGE_BUFFER& image) {
  std::free(image.name);
  std::free(image.data);
  image = SKN_IMAGE_BUFFER();
}

void SKN_FreeFont(SKN_FONT& font) {
  std::free(font.chName);
  std::free(font.enName);
  font.chName = nullptr;
  font.enName = nullptr;
}

SKN_CTRL_PROPE::~SKN_CTRL_PROPE() {
  std::free(name);
  SKN_FreeImage(image);
}

SKN_DIALOG_CTRL_PROPE::~SKN_DIALOG_CTRL_PROPE() {
  SKN_FreeFont(compFont);
  SKN_FreeFont(candFont);
}

SKN_BUTTON_CTRL_PROPE::~SKN_BUTTON_CTRL_PROPE() { std::free(tips); }

SKN_PICFRAME_CTRL_PROPE::~SKN_PICFRAME_CTRL_PROPE() {
  SKN_FreeImage(mask);
  SKN_FreeImage(defaultPic);
}
