// The custom phrase map: the phrases of the system "Phrases.ini" (while the
// setting SystemUserPhrase is on), the user's "Phrases_ext.ini" and the
// user's "Phrases.ini" merged into one sorted image (layout in
// t_abbrLoader.h) in a memory block of this process, rebuilt whenever the
// custom-phrase serial moves. One process-wide instance (Instance), used on
// the engine's thread; lookups run under the caller's shared-memory lock.
// Phrase texts handed out point into the image and stay valid until the
// next rebuild, which happens only inside CheckVersion.
#pragma once

#include <cstdint>

#include "auxdict/t_abbrEntry.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

class i_candSink;

class t_abbrMap : public t_versionReg::t_interface {
 public:
  static constexpr int c_maxEntries = 100000;
  // A phrase longer than this, or with a line break inside it, shows its
  // first line cut to this many units and an ellipsis.
  static constexpr int c_showUnits = 18;
  static constexpr int c_realTypeSystem = 12;  // system or extension phrase, or an expanded date
  static constexpr int c_realTypeUser = 14;
  static constexpr int c_sysFreq = 30001;

  // What one phrase contributes to the candidate list.
  struct t_phraseCand {
    const unsigned char* lstrCand;  // the text, an lstring (in the image or on the heap)
    const unsigned char* lstrShow;  // the display text on the heap, or null
    int16_t fixPos;
    int cComp;      // typed units the phrase covers
    int wordPower;  // the phrase's place in the trigger's list
    int realType;
    bool bWord;  // more than one unit
  };

  static t_abbrMap* Instance();

  t_abbrMap();
  virtual ~t_abbrMap() = default;
  t_abbrMap(const t_abbrMap&) = delete;
  t_abbrMap& operator=(const t_abbrMap&) = delete;

  bool Create(t_error& err);
  bool IsCreated() const { return m_created; }
  // Rebuilds the image for the new counter value.
  bool CBUpdate(t_error& err, int32_t newVersion, bool flag) override;
  bool LoadData(t_error& err, const char16_t* blockName);
  // Builds the image from the phrase files; added counts the phrases.
  bool ConstructFromFile(t_error& err, bool readUser, bool readExt, bool readSys, const char16_t* blockName,
                         int& added);
  void Destroy();

  int Count() const;
  // The index of the trigger equal to text, or -1.
  int MatchAbbr(const char16_t* text) const;
  // The phrases of trigger index as candidates for an input of typedUnits
  // units, made on heap, in list order (newest phrase first); returns how
  // many were made (it stops early when the heap runs out).
  int MakeCands(int index, t_heap& heap, int typedUnits, t_phraseCand* out, int max) const;
  // MatchAbbr and MakeCands for the typed text.
  int ConvertAbbr(const char16_t* typed, t_heap& heap, t_phraseCand* out, int max) const;
  // Adds the phrases of the trigger equal to the typed text to the sink at
  // their fixed positions; returns how many phrases were handled, 0 when no
  // trigger matches.
  int ConvertAbbr(const char16_t* typed, i_candSink& sink, t_heap& heap) const;
  // The number of phrases of trigger index.
  int PhraseCount(int index) const;

  // Editor access to a phrase file (read as t_abbrParser::Open reads it).
  static int ReadAbbrEntry(t_abbrEntry* entries, int max, const char16_t* path);
  static bool WriteAbbrEntry(const t_abbrEntry* entries, int count, const char16_t* path);
  // Removes from the phrase file every phrase that the filter file holds.
  static bool FiltData(t_error& err, const char16_t* phrasePath, const char16_t* filterPath);

 private:
  // The offset of record i inside the image.
  int32_t IdAt(int i) const;
  const unsigned char* LPtrAt(int i) const;

  t_shareMem_t<t_lockerMemSharable> m_block;
  const unsigned char* m_image = nullptr;
  uint32_t m_imageSize = 0;
  bool m_created = false;
};
