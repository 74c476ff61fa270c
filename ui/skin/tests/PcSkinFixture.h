// PC-protocol skin folders for tests and fuzz seeds: a skin.ini with every
// section (both schemes, separators, the transparent colour, the four fixed
// buttons and custom buttons) and its forms in UTF-8 with and without a
// byte-order mark, UTF-16 with a byte-order mark in either byte order, and
// GB18030.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "ui/skin/ini/ZVIniEncoding.h"

namespace pcskin {

enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

// A complete skin.ini with CR LF line ends and a Chinese font name.
inline std::string FullSkinIni() {
  return "; 夜色 skin\r\n"
         "[General]\r\n"
         "skin_id=night ; the id\r\n"
         "[Display]\r\n"
         "font_size=18\r\n"
         "font_ch=微软雅黑\r\n"
         "font_en=Arial\r\n"
         "pinyin_color=0080FF\r\n"
         "zhongwen_color=000000\r\n"
         "zhongwen_first_color=0000FF\r\n"
         "[Scheme_H1]\r\n"
         "pic=bg_h1.png\r\n"
         "layout_horizontal=1,5,40\r\n"
         "layout_vertical=0,30,10\r\n"
         "pinyin_marge=3,4,11,31\r\n"
         "zhongwen_marge=5,6,12,9\r\n"
         "separator=B7B7B7,2,3\r\n"
         "separator2=EBEBEB,4,5\r\n"
         "transparent_color_enable=1\r\n"
         "transparent_color=FF00FF\r\n"
         "anchor=7,-8\r\n"
         "pageup_display=1\r\n"
         "pageup=up.png,up_off.png\r\n"
         "pageup_down=up_down.png\r\n"
         "pageup_align=1,2,3,4,0,1,0,2,5,2\r\n"
         "pagedown_display=1\r\n"
         "pagedown=down.png,down_off.png\r\n"
         "pagedown_down=down_down.png\r\n"
         "pagedown_align=0,0,2,0,1,0,2,0,3,2\r\n"
         "passport_display=0\r\n"
         "passport=passport.png\r\n"
         "menu_display=1\r\n"
         "menu=menu.png\r\n"
         "menu_align=0,0,0,0,0,0,0,0,12,0\r\n"
         "custom_cnt=2\r\n"
         "custom0_display=1\r\n"
         "custom0=c0.png\r\n"
         "custom0_align=1,1,1,1,1,0,1,0,7,1\r\n"
         "custom1_display=1\r\n"
         "custom1=c1.png\r\n"
         "custom1_align=0,0,0,0,0,0,0,0,9,0\r\n"
         "[Scheme_H2]\r\n"
         "zhongwen_pic=bg_h2.png\r\n"
         "zhongwen_layout_horizontal=1,6,41\r\n"
         "zhongwen_layout_vertical=0,7,8\r\n"
         "pinyin_marge=1,1,1,1\r\n"
         "zhongwen_marge=2,2,2,2\r\n"
         "cand_pageup_display=1\r\n"
         "cand_pageup=h2up.png,h2up_off.png\r\n"
         "pageup_down=h2up_down.png\r\n"
         "cand_pageup_align=0,0,0,0,0,0,0,0,6,0\r\n"
         "pageup_display=0\r\n"
         "cand_custom_cnt=1\r\n"
         "cand_custom0_display=1\r\n"
         "cand_custom0=h2c0.png\r\n";
}

// `utf8` in `encoding` (empty when it cannot be converted).
inline std::string Encode(const std::string& utf8, Encoding encoding) {
  std::string out;
  switch (encoding) {
    case Encoding::Utf8:
      return utf8;
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + utf8;
    case Encoding::Utf16LE:
      return zvini::Convert(utf8, "UTF-8", "UTF-16LE", out) ? "\xFF\xFE" + out : std::string();
    case Encoding::Utf16BE:
      return zvini::Convert(utf8, "UTF-8", "UTF-16BE", out) ? "\xFE\xFF" + out : std::string();
    case Encoding::Gb18030:
      return zvini::Convert(utf8, "UTF-8", "GB18030", out) ? out : std::string();
  }
  return out;
}

// Writes `bytes` as <folder>/skin.ini (the folder is made); true on success.
inline bool WriteSkinIni(const std::string& folder, const std::string& bytes) {
  ::mkdir(folder.c_str(), 0700);
  std::ofstream out(folder + "/skin.ini", std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace pcskin
