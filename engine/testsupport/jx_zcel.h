// Cell dictionaries for tests outside the cell-dictionary code (the
// entrance and the program): a header with the counts given over a body
// that holds only an empty pinyin table, its digest stored as a writer
// stores it. In the test fixtures' library (jx_testfixtures), so that a test
// outside the engine needs none of the engine's inner headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jxtest {

// groupWords and flats are stored as the header's grouped-word and flat
// counts whatever the body holds: with large values the file announces far
// more words than it has, and only the counts give it away.
std::vector<unsigned char> ZcelWithCounts(const std::u16string& id, int32_t groupWords, int32_t flats);

// A cell dictionary holding `words`, each a pinyin of space-separated
// syllables ("ni hao") and its word, with the frequency given. Like every
// cell dictionary it stores pinyin as ids of the engine's pinyin table, so
// that table must be attached (a started engine has it); empty when it is
// not, or when a syllable is not in it.
struct t_zcelWord {
  std::string pinyin;
  std::u16string word;
  int32_t freq = 1000;
};
std::vector<unsigned char> ZcelWithWords(const std::u16string& id, const std::vector<t_zcelWord>& words);

}  // namespace jxtest

namespace jxtest {

// One word of a cell dictionary: its syllables ("ce ci jia") and text.
struct ZcelWord {
  std::string pinyin;
  std::u16string text;
};

// A whole cell dictionary holding `words`, one group each, written by the
// cell-dictionary tests' writer (zcelFixture.h). Its pinyin table is made
// from the syllable file, which becomes the process's attached pinyin
// table; empty when that file cannot be read.
std::vector<unsigned char> ZcelWithWords(const std::string& syllableFile, const std::u16string& id,
                                         const std::u16string& name, const std::u16string& type,
                                         const std::vector<ZcelWord>& words);

}  // namespace jxtest
