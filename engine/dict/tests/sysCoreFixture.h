// A small system dictionary for the tests of the word dictionary, the
// bigram model and the packer: eleven syllables, a few dozen words with
// grams, pairs and names, packed to sysmodel.bin and unpacked to
// ruzu_core.bin in a private folder. Header only.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/n_byteCoding.h"
#include "dict/SysDicUnzip.h"
#include "dict/t_sysModelPacker.h"
#include "testsupport/jx_test_support.h"

namespace sysCoreTest {

// Pinyin ids of the fixture: positions in kSyllables.
enum : int16_t { ge, guo, hao, hua, men, min, ni, qu, ren, wen, zhong };
inline const std::vector<std::u16string> kSyllables = {u"ge", u"guo", u"hao", u"hua", u"men",  u"min",
                                                       u"ni", u"qu",  u"ren", u"wen", u"zhong"};

struct t_word {
  std::u16string text;
  std::vector<int16_t> pys;
  int freq;
  int gram;
};

// Gram ids are the positions in this list plus one where gram is set.
inline const std::vector<t_word> kWords = {
    {u"你", {ni}, 100, 1},
    {u"妮", {ni}, 800, 0},
    {u"好", {hao}, 90, 2},
    {u"中", {zhong}, 80, 3},
    {u"国", {guo}, 85, 4},
    {u"人", {ren}, 70, 5},
    {u"们", {men}, 60, 6},
    {u"妮好", {ni, hao}, 900, 0},  // listed before the more frequent 你好
    {u"你好", {ni, hao}, 300, 7},
    {u"中国", {zhong, guo}, 200, 8},
    {u"中国人", {zhong, guo, ren}, 400, 9},
    {u"中国人民", {zhong, guo, ren, min}, 500, 10},
    {u"民", {min}, 150, 11},
    {u"中华", {zhong, hua}, 250, 12},
    {u"华", {hua}, 160, 13},
    {u"中文", {zhong, wen}, 260, 0},
    {u"文", {wen}, 170, 14},
    {u"你们", {ni, men}, 220, 0},
    {u"中国歌", {zhong, guo, ge}, 700, 0},
    {u"国歌", {guo, ge}, 600, 0},    // 歌 is no one-syllable word: a whole record
    {u"\U00020000", {qu}, 1000, 0},  // two UTF-16 units for one syllable
};

using jxtest::U16;

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An lstring of pinyin ids or of text.
inline std::vector<unsigned char> PysLstr(const std::vector<int16_t>& ids) {
  std::vector<unsigned char> out;
  n_byteCoding::Append16(out, static_cast<uint16_t>(ids.size() * 2));
  for (int16_t id : ids) n_byteCoding::Append16(out, static_cast<uint16_t>(id));
  return out;
}
inline std::vector<unsigned char> TextLstr(const std::u16string& text) {
  std::vector<unsigned char> out;
  n_byteCoding::Append16(out, static_cast<uint16_t>(text.size() * 2));
  for (char16_t c : text) n_byteCoding::Append16(out, c);
  return out;
}
inline std::u16string LstrText(const unsigned char* lstr) {
  std::u16string out;
  for (int i = 0; i < n_byteCoding::Get16(lstr) / 2; ++i)
    out.push_back(static_cast<char16_t>(n_byteCoding::Get16(lstr + 2 + 2 * i)));
  return out;
}

// Bigram fixture: gram g has unigram cost 1000 + g. Gram 8 (中国) is
// followed by 5 (人) and by 4 (国, flagged); gram 7 (你好) by 2 (好) at a cost
// above 7's back-off of 100. Every other gram has back-off 500, above the
// neutral 350.
inline constexpr int kPairCost = -300;         // stored as the level -296
inline constexpr int kFlaggedPairCost = -100;  // stored as -95 with the flag
inline constexpr int kAboveBackoffCost = 100;  // stored as 106

inline t_sysModelPacker MakePacker() {
  t_sysModelPacker packer(kSyllables);
  for (int g = 1; g <= 14; ++g) EXPECT_TRUE(packer.AddGram(1000 + g, g == 7 ? 100 : 500)) << packer.LastError();
  for (const t_word& w : kWords) EXPECT_GE(packer.AddWord(w.text, w.pys, w.freq, w.gram), 0) << packer.LastError();
  EXPECT_TRUE(packer.SetName(14, 2, 77));  // 华: surname
  EXPECT_TRUE(packer.SetName(16, 8, 0));   // 文: given-name character
  EXPECT_TRUE(packer.AddPair(8, 5, kPairCost));
  EXPECT_TRUE(packer.AddPair(8, 4, kFlaggedPairCost, true));
  EXPECT_TRUE(packer.AddPair(7, 2, kAboveBackoffCost));
  return packer;
}

// The fixture packed and unpacked: paths of sysmodel.bin and ruzu_core.bin.
struct t_builtCore {
  std::string dir, model, core;
};

inline t_builtCore BuildCore(t_sysModelPacker packer, const std::string& hint) {
  t_builtCore built;
  built.dir = jxtest::MakeTempDir(hint);
  built.model = built.dir + "/sysmodel.bin";
  built.core = built.dir + "/ruzu_core.bin";
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(packer.Pack(bytes)) << packer.LastError();
  WriteBytes(built.model, bytes);
  EXPECT_EQ(SysDicUnzip(U16(built.model).c_str(), U16(built.core).c_str()), e_sysDicUnzipOk);
  return built;
}

}  // namespace sysCoreTest
