// Builds the pinyin table (ruzu_py.bin) and the hanzi table (ruzu_hz.bin)
// from four text sources: the syllable list, the syllable unigram and bigram
// lists and the character readings. An offline tool: one object serves one
// makeBins call on one thread; problems are printed to standard output and
// the result is a single boolean.
#pragma once

#include <cstdint>
#include <memory>

#include "base/t_heap.h"
#include "dict/t_pyBinHeader.h"

// One reading of a character in the builder's per-character lists.
struct t_pyLink {
  int16_t id;
  t_pyLink* next;
  void init(int16_t pyId, t_pyLink* nextLink) {
    id = pyId;
    next = nextLink;
  }
};

class t_pyHzBinMaker {
 public:
  static constexpr int32_t c_recordCapacity = 441;
  static constexpr int32_t c_charCapacity = 70000;
  static constexpr uint32_t c_maxModelValue = 1250;
  static constexpr int32_t c_bgmLines = 413 * 413;

  t_pyHzBinMaker() = default;
  t_pyHzBinMaker(const t_pyHzBinMaker&) = delete;
  t_pyHzBinMaker& operator=(const t_pyHzBinMaker&) = delete;
  ~t_pyHzBinMaker() = default;

  // Runs every step below in order; true when both files were written.
  bool makeBins(const char16_t* pyList, const char16_t* hzList, const char16_t* ugmList, const char16_t* bgmList,
                const char16_t* pyOut, const char16_t* hzOut);

  bool ResetBuffer();
  // Syllable list: line 1 the magic 20091118, then one text per line (its
  // leading ASCII letters): lower-case ones are syllables, upper-case ones letters.
  bool LoadPy(const char16_t* path);
  // Lines "Prob(s)\t<value>\t<real>": the unigram value of syllable s.
  bool LoadPyUgm(const char16_t* path);
  // Lines "Prob(x|y)\t<value>\t<real>": the value of x following y.
  bool LoadPyBgm(const char16_t* path);
  // Line 1 a number kept in the hanzi table's header; then lines of a Chinese
  // character directly followed by the letters of one of its readings.
  bool LoadHz(t_heap& heap, const char16_t* path);
  // The declared size of the written table, -1 on failure.
  int32_t DumpPy(const char16_t* path);
  // The number of characters written, -1 on failure (also when the format's
  // limits on characters or reading offsets would be exceeded).
  int32_t DumpHz(const char16_t* path);
  bool AppendPy(const char16_t* text);
  // Counts 413 and 26, valid texts, each section strictly ascending.
  bool CheckPy();
  // Adds a reading once, keeping the order in which readings first appear.
  bool InsertHzPy(t_heap& heap, char16_t hz, int16_t id);

 private:
  struct t_hzEntry {
    char16_t hz;
    t_pyLink* first;
  };

  // The value line of either model; false when it does not parse.
  bool LoadModel(const char16_t* path, bool bigram);

  int32_t m_magic = 0;
  std::unique_ptr<t_pyBinRecord[]> m_records;
  int32_t m_sectionCount[t_pyBinStaticInfo::c_sectionCount] = {};
  int32_t m_hzValue0 = 0;
  std::unique_ptr<t_hzEntry[]> m_chars;
  int32_t m_charCount = 0;
  int32_t m_readingCount = 0;
  std::unique_ptr<uint16_t[]> m_ugm;
  std::unique_ptr<uint16_t[]> m_bgm;
};
