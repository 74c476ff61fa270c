// t_keyMapSaver: the key map's use statistics in the user's keyMapInfo.bin.
// The file names syllables by spelling, so its counts survive any rebuild:
//
//   0             magic 0x01326A35, n keys, m readings        12
//   12            n key records as in the table (text, count,
//                 index of the first reading in this file)   24 each
//   12 + 24n      m readings: spelling (8 units, zero-ended)
//                 and an int32 hit count at 16               20 each
//
// A 7-character key fills its text area; every other key has a zero unit
// after its text. Stateless; buffers belong to the caller. Called on the
// engine's thread under the key-map process mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_path.h"
#include "t_keyMapTable.h"
#include "t_pySpellings.h"

class t_keyMap;

class t_keyMapSaver {
 public:
  struct t_py_file {
    char16_t spelling[8];
    int32_t hit;
  };
  static_assert(sizeof(t_py_file) == 20);

  using t_buffer = std::vector<uint8_t>;
  // Merges the readings of one key present in both inputs.
  using t_pyMerger = bool (*)(t_error& err, const t_py_file* first, int firstCount, const t_py_file* second,
                              int secondCount, t_py_file* out, int& outCount);

  // Saves the statistics of the key map's current user.
  static bool Save(t_error& err, t_keyMap* keyMap);
  // Saves to the given file, merged with what it holds; the caller holds
  // the key map's process mutex.
  static bool Save(t_error& err, t_keyMap* keyMap, t_mutex::t_locker& locker, const t_path& file);
  // A table copy (header, keys, readings) into file form.
  static bool ReConstruct(t_error& err, const t_pySpellings& spellings, t_buffer& buffer);
  // Reads and checks the file: no file gives success and an empty buffer;
  // an invalid file is deleted and fails.
  static bool LoadFile(t_error& err, const t_path& path, t_buffer& buffer);
  static bool CheckLocalInfoValid(const uint8_t* data, unsigned long length);
  static bool Merge(t_error& err, const t_buffer& first, const t_buffer& second, t_buffer& out, t_pyMerger merger);
  static bool MergePysOfSameKeyByCover(t_error& err, const t_py_file* first, int firstCount, const t_py_file* second,
                                       int secondCount, t_py_file* out, int& outCount);
  static bool MergePysOfSameKeyByMax(t_error& err, const t_py_file* first, int firstCount, const t_py_file* second,
                                     int secondCount, t_py_file* out, int& outCount);
  // Merges two files by maximum into out.
  static bool Merge(t_error& err, t_mutex::t_locker& locker, const t_path& first, const t_path& second,
                    const t_path& out);
  static bool SaveFile(t_error& err, const t_path& path, const t_buffer& data);
  // Copies the file's counts into a freshly built table (hit counts reset)
  // and adds every reading's count to its pinyin use counter.
  static bool LoadLocalInfoToMem(t_error& err, uint8_t* table, const t_buffer& file, const t_pySpellings& spellings);
  static void Dump(const t_buffer& file);
};
