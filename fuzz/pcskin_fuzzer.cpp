// The PC skin file over outside bytes: the bytes are a skin folder's
// skin.ini; the record read is scaled and its buttons are laid out on the
// grid of each area. Text fields always end within their 256 bytes and the
// button count within the 256 slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "ui/skin/ZVSkinSetting.h"

namespace {

void CheckText(const char* field) {
  if (::strnlen(field, kZVSkinTextSize) >= static_cast<size_t>(kZVSkinTextSize)) std::abort();
}

void CheckScheme(const ZVSkinSchemeH1& scheme) {
  CheckText(scheme.m_pic);
  if (scheme.m_totalBtnCount > static_cast<unsigned>(kZVSkinButtonSlots)) std::abort();
  for (const ZVSkinButton& b : scheme.m_buttons)
    for (const char* text : {b.m_pic, b.m_doPic, b.m_hoverPic, b.m_inPic, b.m_upPic, b.m_inactivePic}) CheckText(text);
  static ZVSkinRect rects[kZVSkinButtonSlots];
  for (int area = 0; area < 3; ++area) {
    for (ZVSkinRect& r : rects) r = {0, 0, 12, 9};
    ZVSkinRect centre{0, 0, 100, 30};
    const int count = static_cast<int>(scheme.m_totalBtnCount);
    const ZVSkinRect grid = ZVGenerateGridedRect(&centre, area, rects, scheme.m_buttons, count);
    ZVSetBtnPositionInGridedRect(grid, centre, area, rects, scheme.m_buttons, count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::string dir = jxfuzz::WorkDir() + "/skin";
    ::mkdir(dir.c_str(), 0700);
    return dir;
  }();
  if (!jxfuzz::WriteFile(folder + "/skin.ini", data, size)) std::abort();
  static auto setting = std::make_unique<ZVSkinSetting>();
  static auto zoomed = std::make_unique<ZVSkinSetting>();
  *setting = ZVReadSkinSettingAtPath(folder);
  CheckText(setting->m_skinid);
  CheckText(setting->m_display.m_chFontName);
  CheckText(setting->m_display.m_enFontName);
  CheckScheme(setting->m_schemeH1);
  CheckScheme(setting->m_schemeH2.candSkinScheme);
  ZVZoomSkinSetting(setting.get(), 1.5f, zoomed.get());
  return 0;
}
