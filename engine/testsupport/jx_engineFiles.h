// Engine files for tests outside the engine (the programs' tests): a pinyin
// table and an empty English dictionary to put among a test's resources,
// and the engine's own readings of the INI and custom-phrase files a program
// wrote. In the test fixtures' library (jx_testfixtures), so that a test
// outside the engine needs none of the engine's inner headers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jxtest {

// A pinyin table (ruzu_py.bin) of the syllables listed in the file, one a
// line, with the letters A to Z; empty when the file cannot be read.
std::string PinyinTableImage(const std::string& syllableFile);

// An English completion dictionary (ruzu_eng.bin) without words.
std::string EmptyEnglishDictionary();

// `content` as the engine's checked-file writer lays it out (the content, its
// check block and the block's length): what a user dictionary file holds.
std::string CheckedEngineFile(const std::string& content);

// The value of a key in a section of an INI file as the engine reads it
// (code page 936 without a byte-order mark); nothing when the file, the
// section or the key is missing.
std::optional<std::string> EngineIniValue(const std::string& path, const std::u16string& section,
                                          const std::u16string& key);

// One custom phrase as the engine reads it from a phrase file.
struct t_enginePhrase {
  std::string trigger;
  std::string phrase;
  int position = 0;
  friend bool operator==(const t_enginePhrase&, const t_enginePhrase&) = default;
};
// The phrases of the file at `path` (at most `max`), in file order.
std::vector<t_enginePhrase> EnginePhrases(const std::string& path, int max = 1000);

}  // namespace jxtest
