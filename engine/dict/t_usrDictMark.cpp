/*
 * Derives a stored user word's good and bad marks from a 16-bit hash of its pinyin ids and text.
 * Bit 4 of the hash decides which of the two marks carries c_flagCheck.
 */
#include "dict/t_usrDictMark.h"

#include <cstdlib>

#include "base/lstring.h"
#include "dict/t_usrDictLayout.h"

namespace {

// The result is truncated to 16 bits; for example, Mix(4, 8) = 32 + 1 + 64 + 2 = 99.
uint16_t Mix(uint16_t a, uint16_t b) { return static_cast<uint16_t>(8u * a + a / 4u + 8u * b + b / 4u); }

uint16_t Hash(const char16_t* word, const unsigned char* pys) {
  const int ids = n_lstring::GetTcharLen(pys);
  uint16_t h = 0xFFFF;
  // The second round starts from the first round's result and closes with 16 instead of 15.
  for (uint16_t round = 0; round < 2; ++round) {
    for (int i = 0; i < ids; ++i) h = Mix(h, static_cast<uint16_t>(n_lstring::UnitAt(pys, i)));
    h = Mix(h, 0x0101);
    h = Mix(h, 0x4401);
    for (const char16_t* c = word; *c != 0; ++c) h = Mix(h, static_cast<uint16_t>(*c));
    h = Mix(h, static_cast<uint16_t>(round + 15));
  }
  return h;
}

}  // namespace

t_pyWordMarks GetPyWordHash(const char16_t* word, const unsigned char* pys, uint16_t flags) {
  const uint16_t base = flags | n_usrDict::c_flagMark;
  const uint16_t set = base | n_usrDict::c_flagCheck;
  const uint16_t cleared = base & static_cast<uint16_t>(~n_usrDict::c_flagCheck);
  if ((Hash(word, pys) & 0x10) != 0) return {set, cleared};
  return {cleared, set};
}

t_pyWordMarks GetPyWordHash(const unsigned char* wordLstr, const unsigned char* pys, uint16_t flags) {
  char16_t text[256];
  if (!n_lstring::MakeSZ(text, sizeof text, wordLstr)) return {0, 0};
  return GetPyWordHash(text, pys, flags);
}

bool IsRubbishWord(const char16_t* word, const unsigned char* pys, uint16_t flags) {
  return GetPyWordHash(word, pys, flags).bad == flags;
}

bool IsRubbishWord(const unsigned char* wordLstr, const unsigned char* pys, uint16_t flags) {
  const t_pyWordMarks marks = GetPyWordHash(wordLstr, pys, flags);
  // Unlike the text overload, a failed conversion gives a bad mark of 0, which never counts as
  // rubbish, even for flags 0.
  return marks.bad != 0 && marks.bad == flags;
}

int getRandNum() { return std::rand(); }
