// t_nameCandMaker: person-name candidates. In a normal conversion it adds
// the single best name of the name lattice; in the name mode (convertName)
// it converts the composition into name candidates only: names proposed by
// the name lattice and the dictionary words that can begin a name. Borrows
// the conversion driver's heap, lists and settings for one call; conversion
// thread only.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "dict/t_candEntry.h"

class i_candidateFilter;
class t_arrayWord;
class t_entryDecorator;
class t_lockerMemSharable;
class t_pysList;
class t_usrFreqer;
class t_wordList;
struct t_convertPyParams;
struct t_nameArc;
struct t_nameEntry;
struct t_nameSet;

class t_nameCandMaker {
 public:
  // Names the local list of the name mode keeps.
  static constexpr int c_maxNames = 20;
  static constexpr int c_pathBytes = 512;

  // What the driver lends: its heap, syllable-string list and word lattice
  // (rebuilt here), frequency normaliser, decorator, candidate filter (may
  // be null), word limit and label switch.
  struct t_context {
    t_heap& heap;
    t_pysList& pysList;
    t_wordList& wordList;
    t_usrFreqer& freqer;
    t_entryDecorator* decorator;
    i_candidateFilter* filter;
    bool script;
  };

  explicit t_nameCandMaker(const t_context& context) : m_ctx(context) {}

  // The name mode: writes the candidates at places skip .. skip + max - 1
  // into out and returns their number.
  int convertName(t_error& err, const t_convertPyParams& params, t_candEntry** out, int skip, int max);
  // Adds the best name of a normal conversion covering length keys.
  void fillPrimNameEntry(t_arrayWord& cands, int length, const t_nameEntry& name);
  // Adds the names of the set (the best c_maxNames, each with its second
  // score) and then the first-character words.
  void fillNameEntrys(t_lockerMemSharable& lock, t_arrayWord& cands, int length, const t_nameSet& set,
                      const char16_t* filterText);

  // Orders (entry, int) pairs by the entry pointer as an unsigned number.
  struct t_entryIntPair {
    t_candEntry* entry;
    int32_t value;
  };
  static int entry_int_pair_cmp(const t_entryIntPair& a, const t_entryIntPair& b);

 private:
  // Three empty lstrings of c_pathBytes; false when the heap is out.
  bool TakeBuffers(unsigned char*& pys, unsigned char*& segs, unsigned char*& text);
  // Appends the characters of up to three name parts.
  static void AppendParts(t_nameArc* const* parts, int count, unsigned char* pys, unsigned char* segs,
                          unsigned char* text);
  t_candEntry* NewNameEntry(const unsigned char* pys, const unsigned char* segs, const unsigned char* text, int length,
                            int score, bool prime);
  const char16_t* Label(const char16_t* prefix, const char* tail);

  t_context m_ctx;
};
