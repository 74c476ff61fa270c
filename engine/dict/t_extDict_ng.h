// The extension dictionary: the process-wide owner of ruzu_ext.bin, the
// image merged from the user's enabled cell dictionaries. It builds the file
// on request of the cell-dictionary update, loads it into a block of its own
// when the extension serial of the version register moves, and answers the
// look-ups of the conversion core in place on the image.
//
// Queries run under the caller's shared-memory lock, held for as long as the
// returned pointers are used; they see an image that passed Validate at load.
// AddSCD and Build are serialised within the process by the build list's own
// mutex; one update at a time across processes is the update's duty.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/t_error.h"
#include "base/t_filemapAsync.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "dict/ExtDictFile_ng.h"

class t_candEntry;
class t_fileBufferRead;

// What makes the extension dictionary from cell dictionaries. The cell
// layer, above this one, installs it when the engine starts; without it a
// missing file leaves the dictionary empty and a build fails.
class i_extDictBuilder {
 public:
  virtual ~i_extDictBuilder() = default;
  // Merges the opened cell-dictionary files (priorities beside them) into
  // one image allocated from heap.
  virtual bool BuildImage(t_error& err, t_heap& heap, t_fileBufferRead* readers, int* priorities, int count,
                          unsigned char*& image, int& size) = 0;
  // Runs the update of the user's listed cell dictionaries in the calling
  // thread; it builds the file anew.
  virtual bool RunUpdate(t_error& err) = 0;
};

class t_extDict_ng : public t_filemapAsync {
 public:
  static constexpr const char16_t* c_fileName = u"ruzu_ext.bin";

  static t_extDict_ng* GetInstance();
  // Installs the builder (process-wide; null removes it).
  static void SetBuilder(i_extDictBuilder* builder);

  t_extDict_ng();
  ~t_extDict_ng() override = default;

  // Puts a cell dictionary at the head of the build list (the builder reads
  // the list from its head, so the dictionary added last comes first); a
  // path that does not fit is refused.
  bool AddSCD(t_error& err, t_heap& heap, const char16_t* path, int priority);
  // Builds the dictionaries added since the last build into extPath and
  // announces the extension serial; a target that does not fit is refused
  // and the list dropped. The second path is not used.
  bool Build(t_error& err, t_heap& heap, const char16_t* extPath, const char16_t* second);
  // Builds the image and replaces the target file with it; the build list is
  // emptied whatever the result.
  bool CBAsyncSave(t_error& err, t_heap& heap);
  // Loads the current user's ruzu_ext.bin. A missing file is rebuilt; an
  // invalid one is deleted, rebuilt and the load fails.
  bool CBAsyncLoad(t_error& err) override;
  bool ReBindMem() { return true; }
  // The target becomes the current user's ruzu_ext.bin; fails, with no
  // target, when the user has no folder or the name does not fit.
  bool GetCurrentFileName(t_error& err);
  // Runs the cell-dictionary update in the calling thread.
  bool RunScdRegUpdate(t_error& err);
  const char16_t* GetTargetPath() const { return m_target; }

  // The entry whose pinyin equals the given one, or -1. more: 0xFFFF when an
  // entry has the pinyin as a proper prefix. pos: in, the lowest entry to
  // search; out, the index after the match or where it would be inserted.
  int MatchPrefix(const t_lockerMemSharable& lock, const unsigned char* pinyin, unsigned short& more, int& pos) const;
  // Up to max entries whose pinyin is longer and starts with the given one.
  int GetLongPys(const t_lockerMemSharable& lock, const unsigned char* pinyin, int* entries,
                 const unsigned char** pinyins, int max) const;
  // The candidate count of an entry and its first candidate record.
  int GetWord(const t_lockerMemSharable& lock, int entry, const ExtDictFile_CandIndex_ng*& first) const;
  const unsigned char* GetWordData(const t_lockerMemSharable& lock, int offset) const;
  const unsigned char* GetLabelData(const t_lockerMemSharable& lock, int offset) const;
  bool WordExists(t_error& err, const t_lockerMemSharable& lock, const unsigned char* pinyin, const unsigned char* word,
                  bool& exists) const;
  void QueryDelWordTbl(const t_lockerMemSharable& lock, const unsigned char* word, bool& deleted) const;
  // The stored attached record of a word, or null.
  const unsigned char* GetAttachedInfo(const t_lockerMemSharable& lock, const unsigned char* word) const;
  void InjectAttachedInfo(const t_lockerMemSharable& lock, t_candEntry** candidates, int n) const;
  bool ExistDelWordTable() const { return m_hasDelWords; }

 private:
  struct t_node {
    char16_t path[t_path::c_nameUnits];  // any name that t_path::Fits
    int priority;
    t_node* next;
  };

  // The image and its header, or null when none is loaded.
  const unsigned char* Image(const t_lockerMemSharable& lock, ExtDictFile_Header_ng& h) const;
  static const unsigned char* EntryPinyin(const unsigned char* image, const ExtDictFile_Header_ng& h, int entry);
  bool BuildLocked(t_error& err, t_heap& heap);
  bool LoadOnce(t_error& err);
  // Deletes the target file and rebuilds it.
  void Rebuild(t_error& err);

  char16_t m_target[t_path::c_nameUnits] = {};
  std::mutex m_buildMutex;
  t_node* m_list = nullptr;
  int m_added = 0;
  bool m_hasDelWords = false;
};
