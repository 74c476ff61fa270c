// Builds cloud-result packets for the parser's tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloud_fixture {

using Bytes = std::vector<unsigned char>;

inline void PutU16(Bytes& b, size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// A string of `bytes` bytes behind its prefix; `prefix` overrides the count.
inline void AppendString(Bytes& b, const std::u16string& text, int prefix = -1) {
  const size_t at = b.size();
  b.resize(at + 2);
  PutU16(b, at, prefix >= 0 ? static_cast<unsigned>(prefix) : static_cast<unsigned>(text.size() * 2));
  for (char16_t c : text) {
    b.push_back(static_cast<unsigned char>(c & 0xFF));
    b.push_back(static_cast<unsigned char>(c >> 8));
  }
}

// A 20-byte header that passes the header check for `count` candidates;
// the length field is set by Finish.
inline Bytes Header(int count) {
  Bytes b(20, 0);
  b[2] = 3;
  b[13] = 2;
  PutU16(b, 18, static_cast<unsigned>(count));
  return b;
}

inline Bytes& Finish(Bytes& b) {
  PutU16(b, 0, static_cast<unsigned>(b.size()));
  return b;
}

struct Cand {
  std::u16string word, pinyin, segments;
};

// A well-formed packet holding `cands`.
inline Bytes Packet(const std::vector<Cand>& cands) {
  Bytes b = Header(static_cast<int>(cands.size()));
  for (const Cand& c : cands) {
    AppendString(b, c.word);
    AppendString(b, c.pinyin);
    AppendString(b, c.segments);
  }
  return Finish(b);
}

}  // namespace cloud_fixture
