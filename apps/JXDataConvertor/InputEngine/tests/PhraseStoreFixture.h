// Test helper: phrase stores made by the kernel itself (BuildBlock and
// InsertPhrase), and the header and record fields of a store read and
// patched by offset, for damaged copies. Header only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "apps/JXDataConvertor/InputEngine/CPhraseProcess.h"

namespace phrasestoretest {

using t_bytes = std::vector<unsigned char>;

struct t_phrase {
  std::u16string code;
  std::u16string phrase;
  int position = 1;
  uint32_t flags = 0;
  bool isSystem = false;
};

// An empty store for `records` phrases of at most 60 units and codes of at
// most 16.
inline t_bytes EmptyStore(int records = 8) {
  t_bytes b(static_cast<size_t>(CPhraseProcess_GetBlockSize(records, 60, 16)));
  CPhraseProcess_BuildBlock(b.data(), b.size(), records, 60, 16);
  return b;
}

// A store holding the phrases, inserted in order (every insert must work).
inline t_bytes Store(const std::vector<t_phrase>& phrases, int records = 8) {
  t_bytes b = EmptyStore(records);
  CPhraseHandle h{};
  CPhraseHandle* handle = CPhraseProcess_Initialize(&h, b.data(), b.size());
  for (const t_phrase& p : phrases)
    if (handle == nullptr ||
        CPhraseProcess_InsertPhrase(handle, p.code.data(), static_cast<int>(p.code.size()), p.phrase.data(),
                                    static_cast<int>(p.phrase.size()), p.position, p.isSystem, p.flags) != 0)
      return {};
  return b;
}

inline uint32_t Get(const t_bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}
inline void Set(t_bytes& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The byte offset of a field of record `r`.
inline size_t RecordField(uint32_t r, size_t field) {
  return CPhraseLayout::c_headerSize + CPhraseLayout::c_recordSize * r + field;
}
// The byte offset of the code rank (after the records and the keypad rank).
inline size_t CodeRank(const t_bytes& b) {
  return CPhraseLayout::c_headerSize + CPhraseLayout::c_recordSize * Get(b, CPhraseLayout::c_recordCapacityAt) +
         4 * Get(b, CPhraseLayout::c_keypadCapacityAt);
}

// Damaged copies of a sound store, each of which a reader must refuse.
inline std::vector<std::pair<std::string, t_bytes>> DamagedCopies(const t_bytes& sound) {
  using namespace CPhraseLayout;
  std::vector<std::pair<std::string, t_bytes>> out;
  auto add = [&](const std::string& name, auto change) {
    t_bytes b = sound;
    change(b);
    out.emplace_back(name, b);
  };
  add("truncated", [](t_bytes& b) { b.resize(b.size() - 2); });
  add("header only", [](t_bytes& b) { b.resize(c_headerSize); });
  add("bad magic", [](t_bytes& b) { b[2] = 0x03; });
  add("record capacity past the file", [](t_bytes& b) { Set(b, c_recordCapacityAt, 0x7FFFFFF0); });
  add("string capacity past the file", [](t_bytes& b) { Set(b, c_stringCapacityAt, Get(b, c_stringCapacityAt) + 1); });
  add("deleted capacity past the file", [](t_bytes& b) { Set(b, c_deletedCapacityAt, 0xFFFFFFFF); });
  add("keypad capacity past the file", [](t_bytes& b) { Set(b, c_keypadCapacityAt, 0x40000000); });
  add("code rank capacity differs", [](t_bytes& b) { Set(b, c_codeRankCapacityAt, Get(b, c_recordCapacityAt) - 1); });
  add("more records than slots", [](t_bytes& b) { Set(b, c_recordsInUseAt, Get(b, c_recordCapacityAt) + 1); });
  add("more phrases than records", [](t_bytes& b) { Set(b, c_phraseCountAt, Get(b, c_recordsInUseAt) + 1); });
  add("string use past capacity", [](t_bytes& b) { Set(b, c_stringInUseAt, Get(b, c_stringCapacityAt) + 1); });
  add("deleted count past capacity", [](t_bytes& b) { Set(b, c_deletedCountAt, Get(b, c_deletedCapacityAt) + 1); });
  add("keypad count past capacity", [](t_bytes& b) { Set(b, c_keypadCountAt, Get(b, c_keypadCapacityAt) + 1); });
  add("code offset outside the strings", [](t_bytes& b) { Set(b, RecordField(0, c_codeOffsetAt), 0xFFFFFFF0); });
  add("phrase length outside the strings", [](t_bytes& b) { Set(b, RecordField(0, c_phraseLengthAt), 0x7FFFFFFF); });
  add("phrase ends past the strings in use",
      [](t_bytes& b) { Set(b, RecordField(0, c_phraseLengthAt), Get(b, c_stringInUseAt)); });
  add("keypad code outside the strings", [](t_bytes& b) {
    Set(b, RecordField(0, c_keypadOffsetAt), 0x10000);
    Set(b, RecordField(0, c_keypadLengthAt), 3);
  });
  add("rank entry past the records", [](t_bytes& b) { Set(b, CodeRank(b), Get(b, c_recordsInUseAt)); });
  add("huge rank entry", [](t_bytes& b) { Set(b, CodeRank(b), 0xFFFFFFFF); });
  return out;
}

}  // namespace phrasestoretest
