// Shared helpers of the key-map tests: the 413 syllables of the pinyin table
// (ids in this order), a private user folder, rule files written on the fly,
// and quick lookups into a builder's keys.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pinyin/t_keyMap.h"
#include "pinyin/t_keyMapSettings.h"
#include "pinyin/t_keyMapShell.h"
#include "pinyin/t_pySpellings.h"
#include "testsupport/jx_test_support.h"

namespace keymaptest {

// A function-local static, so the table is built on the first call and shared by every later test.
// A syllable's id is its position in this list: a is 0, ai is 1.
inline const t_pySpellings& Syllables() {
  static const t_pySpellings s(std::vector<std::u16string>{
      u"a",      u"ai",    u"an",    u"ang",   u"ao",    u"ba",     u"bai",  u"ban",   u"bang",  u"bao",    u"bei",
      u"ben",    u"beng",  u"bi",    u"bian",  u"biao",  u"bie",    u"bin",  u"bing",  u"bo",    u"bu",     u"ca",
      u"cai",    u"can",   u"cang",  u"cao",   u"ce",    u"cen",    u"ceng", u"cha",   u"chai",  u"chan",   u"chang",
      u"chao",   u"che",   u"chen",  u"cheng", u"chi",   u"chong",  u"chou", u"chu",   u"chua",  u"chuai",  u"chuan",
      u"chuang", u"chui",  u"chun",  u"chuo",  u"ci",    u"cong",   u"cou",  u"cu",    u"cuan",  u"cui",    u"cun",
      u"cuo",    u"da",    u"dai",   u"dan",   u"dang",  u"dao",    u"de",   u"dei",   u"den",   u"deng",   u"di",
      u"dia",    u"dian",  u"diao",  u"die",   u"ding",  u"diu",    u"dong", u"dou",   u"du",    u"duan",   u"dui",
      u"dun",    u"duo",   u"e",     u"ei",    u"en",    u"eng",    u"er",   u"fa",    u"fan",   u"fang",   u"fei",
      u"fen",    u"feng",  u"fiao",  u"fo",    u"fou",   u"fu",     u"ga",   u"gai",   u"gan",   u"gang",   u"gao",
      u"ge",     u"gei",   u"gen",   u"geng",  u"gong",  u"gou",    u"gu",   u"gua",   u"guai",  u"guan",   u"guang",
      u"gui",    u"gun",   u"guo",   u"ha",    u"hai",   u"han",    u"hang", u"hao",   u"he",    u"hei",    u"hen",
      u"heng",   u"hong",  u"hou",   u"hu",    u"hua",   u"huai",   u"huan", u"huang", u"hui",   u"hun",    u"huo",
      u"ji",     u"jia",   u"jian",  u"jiang", u"jiao",  u"jie",    u"jin",  u"jing",  u"jiong", u"jiu",    u"ju",
      u"juan",   u"jue",   u"jun",   u"ka",    u"kai",   u"kan",    u"kang", u"kao",   u"ke",    u"kei",    u"ken",
      u"keng",   u"kong",  u"kou",   u"ku",    u"kua",   u"kuai",   u"kuan", u"kuang", u"kui",   u"kun",    u"kuo",
      u"la",     u"lai",   u"lan",   u"lang",  u"lao",   u"le",     u"lei",  u"leng",  u"li",    u"lia",    u"lian",
      u"liang",  u"liao",  u"lie",   u"lin",   u"ling",  u"liu",    u"lo",   u"long",  u"lou",   u"lu",     u"luan",
      u"lue",    u"lun",   u"luo",   u"lv",    u"ma",    u"mai",    u"man",  u"mang",  u"mao",   u"me",     u"mei",
      u"men",    u"meng",  u"mi",    u"mian",  u"miao",  u"mie",    u"min",  u"ming",  u"miu",   u"mo",     u"mou",
      u"mu",     u"na",    u"nai",   u"nan",   u"nang",  u"nao",    u"ne",   u"nei",   u"nen",   u"neng",   u"ni",
      u"nian",   u"niang", u"niao",  u"nie",   u"nin",   u"ning",   u"niu",  u"nong",  u"nou",   u"nu",     u"nuan",
      u"nue",    u"nun",   u"nuo",   u"nv",    u"o",     u"ou",     u"pa",   u"pai",   u"pan",   u"pang",   u"pao",
      u"pei",    u"pen",   u"peng",  u"pi",    u"pian",  u"piao",   u"pie",  u"pin",   u"ping",  u"po",     u"pou",
      u"pu",     u"qi",    u"qia",   u"qian",  u"qiang", u"qiao",   u"qie",  u"qin",   u"qing",  u"qiong",  u"qiu",
      u"qu",     u"quan",  u"que",   u"qun",   u"ran",   u"rang",   u"rao",  u"re",    u"ren",   u"reng",   u"ri",
      u"rong",   u"rou",   u"ru",    u"rua",   u"ruan",  u"rui",    u"run",  u"ruo",   u"sa",    u"sai",    u"san",
      u"sang",   u"sao",   u"se",    u"sen",   u"seng",  u"sha",    u"shai", u"shan",  u"shang", u"shao",   u"she",
      u"shei",   u"shen",  u"sheng", u"shi",   u"shou",  u"shu",    u"shua", u"shuai", u"shuan", u"shuang", u"shui",
      u"shun",   u"shuo",  u"si",    u"song",  u"sou",   u"su",     u"suan", u"sui",   u"sun",   u"suo",    u"ta",
      u"tai",    u"tan",   u"tang",  u"tao",   u"te",    u"tei",    u"teng", u"ti",    u"tian",  u"tiao",   u"tie",
      u"ting",   u"tong",  u"tou",   u"tu",    u"tuan",  u"tui",    u"tun",  u"tuo",   u"wa",    u"wai",    u"wan",
      u"wang",   u"wei",   u"wen",   u"weng",  u"wo",    u"wu",     u"xi",   u"xia",   u"xian",  u"xiang",  u"xiao",
      u"xie",    u"xin",   u"xing",  u"xiong", u"xiu",   u"xu",     u"xuan", u"xue",   u"xun",   u"ya",     u"yan",
      u"yang",   u"yao",   u"ye",    u"yi",    u"yin",   u"ying",   u"yo",   u"yong",  u"you",   u"yu",     u"yuan",
      u"yue",    u"yun",   u"za",    u"zai",   u"zan",   u"zang",   u"zao",  u"ze",    u"zei",   u"zen",    u"zeng",
      u"zha",    u"zhai",  u"zhan",  u"zhang", u"zhao",  u"zhe",    u"zhei", u"zhen",  u"zheng", u"zhi",    u"zhong",
      u"zhou",   u"zhu",   u"zhua",  u"zhuai", u"zhuan", u"zhuang", u"zhui", u"zhun",  u"zhuo",  u"zi",     u"zong",
      u"zou",    u"zu",    u"zuan",  u"zui",   u"zun",   u"zuo",
  });
  return s;
}

using jxtest::U16;

// Default settings over the shipped rule files and an empty user folder.
inline t_keyMapSettings DefaultSettings() {
  t_keyMapSettings s;
  // JX_RULES_DIR is a build-time path to the shipped rules. The user folder comes from
  // jxtest::MakeTempDir under the label keymap-user.
  s.systemFolder = t_path(U16(JX_RULES_DIR).c_str());
  s.userFolder = t_path(U16(jxtest::MakeTempDir("keymap-user")).c_str());
  return s;
}

// Writes a UTF-8 rule file (with byte-order mark) below a folder.
inline void WriteFile(const t_path& folder, const std::string& name, const std::string& text) {
  std::string path;
  // Each UTF-16 unit of the folder is cast straight to one char, so the folder path must be ASCII
  // for the resulting path to be right.
  for (const char16_t* p = folder.sz(); *p; ++p) path.push_back(static_cast<char>(*p));
  const size_t slash = name.rfind('/');
  // For a name with a subfolder, every prefix of the subfolder path that ends at a slash or at the
  // end is created in turn. For example, /u/a/b gives mkdir of /u, /u/a and /u/a/b. The loop
  // starts at 1 so that a leading slash is never made alone. mkdir's result is ignored, so folders
  // that already exist do no harm.
  if (slash != std::string::npos) {
    std::string sub = path + "/" + name.substr(0, slash);
    for (size_t i = 1; i <= sub.size(); ++i)
      if (i == sub.size() || sub[i] == '/') ::mkdir(sub.substr(0, i).c_str(), 0700);
  }
  // Binary mode writes the text bytes unchanged, with no newline translation, right after the
  // UTF-8 byte-order mark.
  std::ofstream out(path + "/" + name, std::ios::binary);
  out << "\xEF\xBB\xBF" << text;
}

}  // namespace keymaptest

// Attaches the process's pinyin table once, over the committed syllable
// inventory (defined with the syllable-list tests).
void AttachProcessTable();

namespace keymaptest {

// A key as the key map takes it: an lstring of the key's units.
inline std::vector<uint8_t> KeyLstr(const std::u16string& text) {
  // The layout is a 2-byte byte count followed by the units, both in host byte order. For example,
  // u"ab" gives 6 bytes with a count of 4.
  std::vector<uint8_t> out(2 + 2 * text.size());
  const auto cb = static_cast<uint16_t>(2 * text.size());
  std::memcpy(out.data(), &cb, 2);
  std::memcpy(out.data() + 2, text.data(), cb);
  return out;
}

// The pinyin ids a built key map gives a key, in its order (empty: no key).
inline std::vector<int16_t> ReadingIds(const t_keyMap& map, const std::u16string& key) {
  t_error err;
  t_lockerMemSharable lock;
  EXPECT_TRUE(lock.Lock(err));
  bool hasLonger = false, allCover = false;
  // A negative index means the key map has no such key. The hasLonger and allCover outputs are not
  // checked.
  const int index = map.MatchPrefix(lock, KeyLstr(key).data(), hasLonger, allCover);
  if (index < 0) return {};
  // Fixed 64-entry buffers, with 64 passed to GetPy as the limit. A negative count from GetPy
  // yields an empty vector rather than a bad range.
  int16_t ids[64];
  float weights[64];
  bool cover[64];
  const int n = map.GetPy(err, lock, index, ids, weights, cover, 64);
  return std::vector<int16_t>(ids, ids + (n > 0 ? n : 0));
}

using t_node = t_keyMapShell::t_keyMapMaker::t_NodePy;

// The reading of `spelling` under `key`, or null.
inline const t_node* Reading(const t_keyMapShell& shell, const std::u16string& key, const std::u16string& spelling) {
  // Returns null when the builder has no entry for the key or the spelling is not in Syllables.
  // Otherwise the entry's readings are scanned for the matching id.
  const auto* entry = shell.GetMaker().Find(key);
  const int id = Syllables().FindId(spelling);
  if (entry == nullptr || id < 0) return nullptr;
  for (const t_node& n : entry->pys)
    if (n.id == id) return &n;
  return nullptr;
}

}  // namespace keymaptest
