// Test helpers for the user dictionary: pinyin-id and word lstrings, and a
// writer of user-dictionary file contents from a list of words, so tests
// build small real files (also malformed ones) byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_path.h"
#include "dict/t_usrDictLayout.h"
#include "testsupport/jx_test_support.h"

namespace usrdicttest {

using t_bytes = std::basic_string<unsigned char>;

inline t_bytes Pys(std::initializer_list<int16_t> ids) {
  t_bytes out(2, 0);
  for (int16_t id : ids) {
    out.push_back(static_cast<unsigned char>(id & 0xFF));
    out.push_back(static_cast<unsigned char>((id >> 8) & 0xFF));
  }
  out[0] = static_cast<unsigned char>((out.size() - 2) & 0xFF);
  out[1] = static_cast<unsigned char>((out.size() - 2) >> 8);
  return out;
}

inline t_bytes Word(const std::u16string& text) {
  t_bytes out;
  const size_t cb = 2 * text.size();
  out.push_back(static_cast<unsigned char>(cb & 0xFF));
  out.push_back(static_cast<unsigned char>(cb >> 8));
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

struct t_fileWord {
  t_bytes pys;  // lstring
  std::u16string word;
  uint16_t count = 1;
  uint16_t flags = 0;
  uint32_t time = 1;
};

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

struct t_fileLayout {
  uint32_t magic = n_usrDict::c_magicV1;
  uint32_t pseudoTime = 100;
  int32_t wordDataSize = 8;
  // Header counts; -1 takes the real ones.
  int32_t p = -1, w = -1, b = -1;
};

// The content of a file holding words; consecutive words with the same
// pinyin form one entry, in the order given.
inline std::string Content(const std::vector<t_fileWord>& words, const t_fileLayout& layout = {}) {
  std::string body;
  int32_t p = 0, b = 0;
  for (size_t i = 0; i < words.size();) {
    size_t j = i;
    while (j < words.size() && words[j].pys == words[i].pys) ++j;
    Put32(body, static_cast<uint32_t>(j - i));
    body.append(reinterpret_cast<const char*>(words[i].pys.data()), words[i].pys.size());
    for (size_t k = i; k < j; ++k) {
      const t_bytes w = Word(words[k].word);
      body.append(reinterpret_cast<const char*>(w.data()), w.size());
      Put16(body, words[k].count);
      Put16(body, words[k].flags);
      Put32(body, words[k].time);
      for (int extra = 8; extra < layout.wordDataSize; ++extra) body.push_back('\x7f');
    }
    ++p;
    b += static_cast<int32_t>(words[i].pys.size());
    i = j;
  }
  std::string out;
  Put32(out, layout.magic);
  out.append(16, '\0');
  Put32(out, static_cast<uint32_t>(layout.p >= 0 ? layout.p : p));
  Put32(out, static_cast<uint32_t>(layout.w >= 0 ? layout.w : static_cast<int32_t>(words.size())));
  Put32(out, static_cast<uint32_t>(layout.b >= 0 ? layout.b : b));
  Put32(out, layout.pseudoTime);
  uint32_t sum = 0;
  for (const t_fileWord& w : words) sum += w.count;
  Put32(out, sum);
  Put32(out, static_cast<uint32_t>(layout.wordDataSize));
  Put32(out, 0);  // no syllable names
  return out + body;
}

// Writes content as a checked data file (content, check block, 44).
inline bool WriteChecked(const std::string& path, const std::string& content) {
  t_error err;
  t_fileBufferWrite out;
  if (!out.Write(err, reinterpret_cast<const unsigned char*>(content.data()), content.size())) return false;
  const std::u16string p = jxtest::U16(path);
  return out.Close(err, t_path(p.c_str()));
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using jxtest::U16;

}  // namespace usrdicttest
