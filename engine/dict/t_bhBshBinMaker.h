// Builds the stroke and component table ruzu_annex.bin from three texts: the
// stroke file (character, strokes, readings), the split file (components of
// characters, and the strokes of components that are not characters) and
// the code-letter file (the letter of a component where its readings do not
// settle it). Rejected lines go to a log file (UTF-8). An offline tool: one
// object serves one makeBin call on one thread, with the pinyin and hanzi
// tables attached.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/t_heap.h"
#include "dict/t_bhBshBinHeader.h"
#include "dict/t_bhBshCommon.h"

// A component's code letter as the code-letter file gives it or the readings
// settle it.
struct t_hzCode {
  char16_t hz;
  uint8_t code;
  uint8_t flag;  // always 0

  // The index of hz in a sorted array, or its insertion point on a miss.
  static int32_t MatchHz(const t_hzCode* codes, int32_t count, char16_t hz, bool& found);
  // Inserts at index, moving the rest up; the array has room for one more.
  static void InsertHzCode(t_hzCode* codes, int32_t& count, int32_t index, const t_hzCode& code);
};

class t_bhBshBinMaker {
 public:
  static constexpr int32_t c_maxCodeEntries = 31500;
  static constexpr int32_t c_maxSplitRecords = 27000;

  // One reading of a character: pinyin id and tone; the list is newest first.
  struct t_reading {
    int16_t id;
    uint8_t tone;
    t_reading* next;
  };
  struct t_nodeBhs;
  struct t_nodeHzBh {
    char16_t hz;
    t_nodeHzBh* next;  // in the same stroke group
    int32_t strokeOffset;
    uint8_t codeLetter;
    int32_t readingCount;
    t_reading* readings;
    int32_t partsOffset;
    const t_nodeBhs* group;

    void Init(char16_t ch);
    void CopySimpleDataToHzBhItem(t_hzBhItem& item) const;
  };
  struct t_nodeBhs {
    uint8_t strokes[t_bhBshCommon::c_lstrBytes];
    t_nodeHzBh* first;
  };

  t_bhBshBinMaker() = default;
  t_bhBshBinMaker(const t_bhBshBinMaker&) = delete;
  t_bhBshBinMaker& operator=(const t_bhBshBinMaker&) = delete;
  ~t_bhBshBinMaker() { clear(); }

  // Every step in order; true when the table was written. Prints the size
  // written to standard error.
  bool makeBin(const char16_t* strokeFile, const char16_t* splitFile, const char16_t* codeLetterFile,
               const char16_t* outputFile, const char16_t* logFile);

  bool reset();
  void clear();
  // Creates the log anew. The number of characters loaded, 0 on failure
  // (also when the format's character or group capacity would be exceeded).
  int LoadBh(t_heap& heap, const char16_t* strokeFile, const char16_t* logFile);
  // Appends to the log. The number of split records, -1 on failure.
  int LoadZiSplit(t_heap& heap, const char16_t* splitFile, const char16_t* codeLetterFile, const char16_t* logFile);
  int LoadYin(const char16_t* codeLetterFile, FILE* log);
  int LoadZiRefine(t_heap& heap, const char16_t* splitFile, FILE* log);
  int MakePartCodeInRefine(t_heap& heap, FILE* log);
  // The code letter of a character (a..z), 255 when it has none.
  int GetCode(char16_t ch, FILE* log);
  const char16_t* GetCharInfo(char16_t ch) const;
  // Bytes written, 0 on failure (nothing is left under the output name then).
  int DumpToBin(const char16_t* outputFile);

  bool findHzBh(char16_t ch, int32_t& index) const;
  bool findBhs(const uint8_t* strokes, int32_t& index) const;
  // A new node for ch at index; null when the heap or the capacity fails.
  t_nodeHzBh* insertHzBh(t_heap& heap, char16_t ch, int32_t index);

  int32_t HzCount() const { return m_hzCount; }
  int32_t BhCount() const { return m_bhCount; }
  int32_t SplitCount() const { return m_splitCount; }
  const t_nodeHzBh* HzAt(int32_t i) const { return m_hz[i]; }

 private:
  // The node of ch, created (without strokes or readings) when absent.
  t_nodeHzBh* FindOrInsertHz(t_heap& heap, char16_t ch);
  // Logs and skips a bad line; false only when the build cannot go on.
  bool LoadStrokeLine(t_heap& heap, char16_t* line, FILE* log);
  // False only when the build cannot go on (heap or capacity).
  bool LoadSplitLine(t_heap& heap, const char16_t* line, FILE* log);

  int32_t m_hzCount = 0;
  int32_t m_bhCount = 0;
  int32_t m_multiPyCount = 0;
  int32_t m_multiPyChars = 0;
  std::unique_ptr<t_nodeBhs*[]> m_bhs;
  std::unique_ptr<t_nodeHzBh*[]> m_hz;
  int32_t m_splitCount = 0;
  int32_t m_codeCount = 0;
  bool m_splitDone = false;
  std::unique_ptr<t_hzCode[]> m_codes;
  // Split records in the order of the split file.
  std::vector<std::string> m_records;
  int32_t m_partsBytes = 0;
  // Approximate components: strokes of components that are not characters;
  // the first definition of a component holds.
  std::map<char16_t, std::u16string> m_approx;
};
