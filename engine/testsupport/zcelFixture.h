// Test helpers of the cell-dictionary tests: a small zcel writer following
// the file layout byte by byte, the pinyin table attached from the committed
// syllable inventory, and lstring builders. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../pinyin/tests/pyTableImage.h"
#include "base/n_byteCoding.h"
#include "base/n_crypto.h"
#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_path.h"
#include "cell/SCDFileHeader.h"
#include "dict/t_sysCopusPy.h"
#include "jx_test_support.h"

namespace zceltest {

using t_bytes = std::vector<unsigned char>;

// The image is built once per process and kept in a static, because the attached table points into
// it. A failed attach makes ASSERT_TRUE return from this helper only, and the calling test goes on
// unless it checks for a fatal failure.
inline void AttachPinyinTable() {
  static const std::string image = pytableimage::FromSyllableFile(JX_SYLLABLES_FILE);
  t_error err;
  ASSERT_TRUE(t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin"));
}

inline int16_t Id(const char* syllable) {
  // Each byte widens to one UTF-16 unit, so only ASCII syllables come out as their text.
  const std::u16string s(syllable, syllable + std::strlen(syllable));
  return t_sysCopusPy::Instance().Id(s.c_str());
}

// Ids of space-separated syllables ("zhong guo").
inline std::vector<int16_t> Pys(const std::string& text) {
  std::vector<int16_t> out;
  std::istringstream in(text);
  // Stream extraction splits on runs of whitespace, so extra spaces produce no empty syllables,
  // and "" gives no ids. An id the table returns for an unknown syllable is pushed unchecked.
  for (std::string s; in >> s;) out.push_back(Id(s.c_str()));
  return out;
}

inline t_bytes Lstr(const void* data, size_t bytes) {
  // The layout is a 16-bit byte count followed by the bytes; for example u"ab" gives count 4 and 6
  // bytes in all. The cast keeps only the low 16 bits of the count. The memcpy is skipped for zero
  // bytes, so an empty text's data pointer is never copied from.
  t_bytes out(2 + bytes);
  n_byteCoding::Set16(out.data(), static_cast<uint16_t>(bytes));
  if (bytes != 0) std::memcpy(out.data() + 2, data, bytes);
  return out;
}
// Both overloads count 2 bytes per unit.
inline t_bytes Lstr(const std::u16string& s) { return Lstr(s.data(), 2 * s.size()); }
inline t_bytes Lstr(const std::vector<int16_t>& ids) { return Lstr(ids.data(), 2 * ids.size()); }

inline std::u16string Text(const unsigned char* lstr) {
  // The stored byte count is halved into units, so count 6 reads 3 units starting at lstr + 2.
  std::u16string out(n_byteCoding::Get16(lstr) / 2u, u'\0');
  std::memcpy(out.data(), lstr + 2, 2 * out.size());
  return out;
}
inline std::vector<int16_t> Ids(const unsigned char* lstr) {
  std::vector<int16_t> out(n_byteCoding::Get16(lstr) / 2u);
  // Each id is read as a signed 16-bit value, matching how Lstr stored it.
  for (size_t i = 0; i < out.size(); ++i) out[i] = n_byteCoding::GetS16(lstr + 2 + 2 * i);
  return out;
}

struct t_word {
  std::u16string text;
  int32_t freq = 0;
  int16_t fixedPos = 0;
  float adjust = 0;
};

struct t_group {
  std::vector<int16_t> pys;
  std::vector<t_word> words;
};

// A flat record: ids (flag bit 0 set) or ASCII letters (clear).
struct t_flat {
  // Written as flag byte 1. When false it is written as 0, and the pinyin values are then written
  // as they stand.
  bool ids = true;
  std::vector<int16_t> pinyin;
  t_word word;
};

struct t_attachedRec {
  std::u16string key;
  // Each list is written as all of its first texts, then all of its second texts.
  std::vector<std::pair<std::u16string, std::u16string>> a, b;
};

// A cell dictionary and its writer.
struct t_zcel {
  std::u16string id = u"L100";
  std::u16string name = u"测试词库";
  std::u16string type = u"测试";
  uint32_t magic = SCDFileHeader::c_magic;
  int32_t version = 1700000000;
  std::vector<t_group> groups;
  std::vector<t_flat> flats;
  std::vector<std::u16string> delWords;
  std::vector<t_attachedRec> attached;

  template <typename T>
  static void Put(t_bytes& out, const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
  static void PutBytes(t_bytes& out, const t_bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

  // The body is written as the pinyin map, then groups, flats, deleted words and attached records,
  // in that order. The group size fields are summed while the groups are written, and the digest
  // covers the body only. It is stored into h before the header's raw bytes are copied in front.
  t_bytes Bytes() const {
    SCDFileHeader h{};
    h.headSize = SCDFileHeader::c_size;
    h.magic = magic;
    h.formatVersion = 1;
    // The texts may fill the whole field with no unit left for a terminator. Shorter texts stay
    // zero-padded because h was value-initialized.
    std::memcpy(h.id, id.data(), 2 * std::min<size_t>(id.size(), SCDFileHeader::c_idUnits));
    std::memcpy(h.name, name.data(), 2 * std::min<size_t>(name.size(), SCDFileHeader::c_nameUnits));
    std::memcpy(h.type, type.data(), 2 * std::min<size_t>(type.size(), SCDFileHeader::c_nameUnits));
    h.contentVersion = version;
    h.flatCount = static_cast<int32_t>(flats.size());
    h.attachedCount = static_cast<int32_t>(attached.size());
    h.delWordCount = static_cast<int32_t>(delWords.size());
    h.groupCount = static_cast<int32_t>(groups.size());
    t_bytes body;
    const t_sysCopusPy& table = t_sysCopusPy::Instance();
    Put(body, static_cast<int32_t>(table.Count()));
    for (int16_t i = 0; i < table.Count(); ++i) {
      const std::u16string s = table.Sz(i);
      Put(body, i);
      PutBytes(body, Lstr(s));
    }
    for (const t_group& g : groups) {
      Put(body, static_cast<int16_t>(g.words.size()));
      PutBytes(body, Lstr(g.pys));
      // This adds the size of the pinyin lstring; for example "zhong guo" gives 2 ids and adds 6.
      h.groupPysSize += static_cast<int32_t>(2 + 2 * g.pys.size());
      for (const t_word& w : g.words) {
        PutBytes(body, Lstr(w.text));
        // 10 is the size of what follows: freq (4), fixedPos (2) and adjust (4).
        Put(body, int16_t{10});
        Put(body, w.freq);
        Put(body, w.fixedPos);
        Put(body, w.adjust);
        h.groupWordSize += static_cast<int32_t>(2 + 2 * w.text.size());
        ++h.groupWordCount;
      }
    }
    for (const t_flat& f : flats) {
      const t_bytes py = Lstr(f.pinyin);
      const t_bytes word = Lstr(f.word.text);
      // The length counts itself: 2 for the length, plus 1 flag, 2 fixedPos, 4 zero, 4 freq and 4
      // adjust, which makes 17. For example, 2 ids (6 bytes) and a 2-unit word (6 bytes) give 29.
      Put(body, static_cast<int16_t>(17 + py.size() + word.size()));
      Put(body, static_cast<uint8_t>(f.ids ? 1 : 0));
      Put(body, f.word.fixedPos);
      Put(body, int32_t{0});
      Put(body, f.word.freq);
      Put(body, f.word.adjust);
      PutBytes(body, py);
      PutBytes(body, word);
    }
    for (const std::u16string& d : delWords) {
      // Unlike Lstr, this prefix is the number of units, not bytes, and the raw units follow it.
      Put(body, static_cast<int16_t>(d.size()));
      body.insert(body.end(), reinterpret_cast<const unsigned char*>(d.data()),
                  reinterpret_cast<const unsigned char*>(d.data() + d.size()));
    }
    for (const t_attachedRec& a : attached) {
      t_bytes rest = Lstr(a.key);
      for (int half = 0; half < 2; ++half)
        for (const auto& p : a.a) PutBytes(rest, Lstr(half == 0 ? p.first : p.second));
      for (int half = 0; half < 2; ++half)
        for (const auto& p : a.b) PutBytes(rest, Lstr(half == 0 ? p.first : p.second));
      // The 6 counts the two 16-bit fields and the two count bytes. For example, key u"k" (4
      // bytes) and one single-unit pair in a (8 bytes) give rest 12, total 18 and second field 14.
      const auto total = static_cast<int16_t>(6 + rest.size());
      Put(body, total);
      Put(body, static_cast<int16_t>(total - 4));
      Put(body, static_cast<uint8_t>(a.a.size()));
      Put(body, static_cast<uint8_t>(a.b.size()));
      PutBytes(body, rest);
    }
    n_crypto::Hash(h.md5, body.data(), body.size());
    t_bytes out(reinterpret_cast<const unsigned char*>(&h), reinterpret_cast<const unsigned char*>(&h) + sizeof h);
    PutBytes(out, body);
    return out;
  }
};

inline void WriteFile(const std::string& path, const t_bytes& bytes) {
  // Binary mode keeps the bytes free of newline translation, and trunc replaces any earlier file
  // at the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using jxtest::U16;

// A loaded file ready for a parser.
inline bool LoadReader(t_fileBufferRead& reader, const std::string& dir, const std::string& name,
                       const t_bytes& bytes) {
  const std::string path = dir + "/" + name;
  WriteFile(path, bytes);
  t_error err;
  // U16 throws on a path that is not valid UTF-8.
  return reader.Open(err, t_path(U16(path).c_str()), nullptr, t_fileBufferRead::e_wholeFile);
}

}  // namespace zceltest

#include "cell/t_scdBuilder_ng.h"
#include "dict/ExtDictFile_ng.h"

namespace zceltest {

// Builds an extension image from the dictionaries, attached in order.
inline t_bytes BuildImage(const std::string& dir, const std::vector<t_bytes>& files,
                          const std::vector<int>& priorities = {}) {
  // Each file is written into dir as b0.zcel, b1.zcel and so on, one reader each. The failures are
  // EXPECTs, so the build still runs and an empty result shows that no image came out. An empty
  // priorities vector is passed as null.
  std::vector<t_fileBufferRead> readers(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(LoadReader(readers[i], dir, "b" + std::to_string(i) + ".zcel", files[i]));
  t_scdBuilder_ng builder(static_cast<int>(files.size()));
  t_error err;
  EXPECT_TRUE(builder.Attach(err, readers.data(), priorities.empty() ? nullptr : priorities.data()));
  t_heap heap(131064);
  unsigned char* image = nullptr;
  int size = 0;
  EXPECT_TRUE(builder.Build(err, heap, image, size));
  if (image == nullptr) return {};
  EXPECT_TRUE(n_extDictFile::Validate(image, static_cast<uint64_t>(size)));
  return t_bytes(image, image + size);
}

}  // namespace zceltest
