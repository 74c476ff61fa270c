// t_keyMapSettings: the settings and folders one build of the key map reads:
// the eight switches of pinyin input, the chosen double-pinyin scheme and the
// two folders the rule files are looked up in (the engine user's first, then
// the system data folder). A plain value, filled by whoever starts a build.
#pragma once

#include <string>

#include "base/t_path.h"

struct t_keyMapSettings {
  bool quanPin = true;                      // "QuanPin": full pinyin
  bool allowQuanPin = false;                // "AllowQuanPin": full spellings also in double pinyin
  bool superSPJP = true;                    // "SuperSPJP": zero-initial double-pinyin abbreviation
  bool shuangPin = false;                   // "ShuangPin": double pinyin
  bool mohuYin = false;                     // "MohuYin": fuzzy pinyin
  bool correction = true;                   // "Correction": typing corrections
  bool zcsForZhChSh = true;                 // "ZCSForZhChSh": z, c, s abbreviate zh, ch, sh
  bool mohuSmart = true;                    // "MohuSmart": smart fuzzy (gray pairs)
  std::u16string shuangPinName = u"Zevra";  // "ShuangPinName"

  t_path userFolder;    // the engine user's folder; empty: none could be determined
  t_path systemFolder;  // the system data (resources) folder
};
