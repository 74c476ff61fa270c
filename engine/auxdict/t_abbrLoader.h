// Builds the custom phrase image in process memory: the phrases of one or
// more phrase files gathered per trigger, then laid out as the flat sorted
// image that t_abbrMap searches. Also reads and writes phrase files as arrays
// of t_abbrEntry for an editor. A loader lives for one build or one file
// operation on one thread; all its nodes and texts go with it.
//
// Image (little-endian, packed): int32 n; n int32 offsets of the trigger
// records in ascending trigger order; the records: trigger units and a zero
// unit, int16 phrase count, then per phrase (newest first) uint16 byte
// length, the UTF-16 text, int16 position, uint8 flags (bit 0: system).
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "auxdict/t_abbrEntry.h"
#include "base/t_error.h"
#include "base/t_fileText.h"
#include "base/t_heap.h"
#include "base/t_path.h"

class t_abbrLoader {
 public:
  static constexpr int c_maxTriggerLen = 21;
  // Phrases longer than this do not fit the image's 16-bit byte length.
  static constexpr int c_maxPhraseLen = 32767;
  static constexpr int c_maxPhrasesPerTrigger = 32767;
  // One reading of a file stops after this many parser steps.
  static constexpr int c_maxSteps = 100001;
  static constexpr uint8_t c_flagSystem = 1;

  struct t_nodePhrase {
    const char16_t* text;
    int16_t position;
    uint16_t length;
    bool system;
    t_nodePhrase* next;
  };
  struct t_nodeAbbr {
    const char16_t* trigger;
    t_nodePhrase* phrases;  // newest first
    uint16_t length;
    uint16_t count;
  };
  using t_tree = std::map<std::u16string_view, t_nodeAbbr*>;

  t_abbrLoader();
  t_abbrLoader(const t_abbrLoader&) = delete;
  t_abbrLoader& operator=(const t_abbrLoader&) = delete;

  // The flag stamped on phrases added from now on (true at construction).
  void SetLoadingSys(bool system) { m_loadingSys = system; }

  // Adds the active entries of a phrase file; returns how many phrases
  // were added. Later files win: a phrase already held moves to its new
  // position and takes the current flag.
  int LoadFromFile(t_fileTextRead& reader);
  // Adds every entry of a phrase file, active or not, that filter does not
  // hold with the same text at the same position.
  int LoadFiltered(t_fileTextRead& reader, const t_abbrLoader& filter);

  // True when a new phrase node was made. A phrase at an occupied position
  // pushes the older one a place down, and so on down the list.
  bool Add(const char16_t* trigger, const char16_t* phrase, int16_t position);
  bool HasAbbrPhraseAtPos(const char16_t* trigger, const char16_t* phrase, int16_t position) const;
  const t_nodeAbbr* FindAbbrNode(const char16_t* trigger) const;

  int GetTriggerCount() const { return static_cast<int>(m_tree.size()); }
  int GetPhraseCount() const { return m_phraseCount; }
  const t_tree& GetTree() const { return m_tree; }

  // The image's payload size; Fill writes the image into size bytes.
  unsigned long CalcSize() const;
  bool Fill(unsigned char* out, unsigned long size) const;

  // Writes every phrase as a phrase file (header, then trigger by trigger),
  // replacing the file whole.
  bool WriteBack(t_error& err, const t_path& path) const;

  // Editor records: reads at most max records (returns how many were
  // filled) and writes count records behind the header.
  static int LoadFromFileToArray(t_fileTextRead& reader, t_abbrEntry* entries, int max);
  static bool WriteBackFromArray(t_error& err, const t_path& path, const t_abbrEntry* entries, int count);
  static bool IsMultiLine(const char16_t* text);
  // The fixed comment block at the top of every phrase file written here.
  static void WriteHeader(t_fileTextWrite& out);

 private:
  static void WriteEntry(t_fileTextWrite& out, const char16_t* trigger, int position, const char16_t* phrase);
  const char16_t* Dup(const char16_t* text, size_t n);

  t_heap m_heap;
  t_tree m_tree;
  int m_phraseCount = 0;
  long m_triggerChars = 0;
  long m_phraseChars = 0;
  bool m_loadingSys = true;
};
