/*
 * Collects cell-dictionary paths into a build list, passes the opened files to the installed
 * builder, and writes the merged image over the target file. It also loads that file into the
 * mapped block and answers look-ups on it. AddSCD pushes nodes under m_buildMutex. Build and
 * CBAsyncSave both go through BuildLocked, which takes the whole list, so every build uses it up.
 * CBAsyncLoad reads and validates the user's file: a missing file starts the update, and a bad one
 * is deleted and rebuilt. Each query reads the header from the image again and walks the hash
 * slots, input index, candidate index, delete table and attached records at fixed record sizes.
 */
#include "dict/t_extDict_ng.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_allocGuard.h"
#include "base/n_crossProcessNames.h"
#include "base/t_file.h"
#include "base/t_fileBuffer.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "dict/t_candEntry.h"

namespace {

using n_extDictFile::Load;

constexpr const char16_t* c_blockName = n_crossProcessNames::c_extDictBlock;

// Atomic, so SetBuilder and the reads in BuildLocked and RunScdRegUpdate need no lock of their
// own.
std::atomic<i_extDictBuilder*> g_builder{nullptr};

}  // namespace

void t_extDict_ng::SetBuilder(i_extDictBuilder* builder) { g_builder.store(builder); }

t_extDict_ng* t_extDict_ng::GetInstance() {
  return &t_singleton<t_extDict_ng>::Get([] { return new t_extDict_ng(); });
}

// The base class maps the shared block named c_blockName and follows the extension serial of the
// version register.
t_extDict_ng::t_extDict_ng() : t_filemapAsync(c_blockName, t_versionReg::vrExtDict) {}

bool t_extDict_ng::AddSCD(t_error& err, t_heap& heap, const char16_t* path, int priority) {
  // The length is checked before the lock is taken; a refused path leaves the list unchanged.
  if (!t_path::Fits(path))
    return err(u"细胞词库路径过长（须少于%d个字符），不参与构造：%s", t_path::c_nameUnits,
               path != nullptr ? path : u"");
  std::lock_guard<std::mutex> guard(m_buildMutex);
  // The node lives in the caller's heap and the list only points into it, so that heap must stay
  // alive until the next build takes the list.
  auto* node = heap.New<t_node>();
  if (node == nullptr) return false;
  crt_wcscpy_s(node->path, t_path::c_nameUnits, path);
  node->priority = priority;
  node->next = m_list;
  m_list = node;
  ++m_added;
  return t_error::SUCCEED();
}

bool t_extDict_ng::Build(t_error& err, t_heap& heap, const char16_t* extPath, const char16_t*) {
  {
    std::lock_guard<std::mutex> guard(m_buildMutex);
    if (!t_path::Fits(extPath)) {
      m_list = nullptr;  // its nodes live in the caller's heap
      // The target is cleared as well, so a later CBAsyncSave fails on the empty name instead of
      // writing over the previous target.
      m_target[0] = 0;
      return err(u"扩展词库路径过长（须少于%d个字符），无法构造：%s", t_path::c_nameUnits,
                 extPath != nullptr ? extPath : u"");
    }
    crt_wcscpy_s(m_target, t_path::c_nameUnits, extPath);
    if (!BuildLocked(err, heap)) return false;
  }
  // The serial is announced only after a successful build and after the lock is released, so a
  // reload follows only once the new file has been written.
  t_versionReg::Notify(t_versionReg::vrExtDict);
  return t_error::SUCCEED();
}

bool t_extDict_ng::CBAsyncSave(t_error& err, t_heap& heap) {
  std::lock_guard<std::mutex> guard(m_buildMutex);
  // The same build as Build, but into the current m_target and without announcing the serial.
  return BuildLocked(err, heap);
}

bool t_extDict_ng::BuildLocked(t_error& err, t_heap& heap) {
  // The list is taken first: its nodes live in the caller's heap, so no way
  // out of this build, an exception included, may leave it behind.
  const t_node* list = m_list;
  m_list = nullptr;
  int count = 0;
  for (const t_node* n = list; n != nullptr; n = n->next) ++count;
  auto readers = std::make_unique<t_fileBufferRead[]>(static_cast<size_t>(count));
  auto priorities = std::make_unique<int[]>(static_cast<size_t>(count));
  int opened = 0;
  for (const t_node* n = list; n != nullptr; n = n->next) {
    t_error ignored;
    // A file that fails to open is skipped and its error discarded. opened counts only the files
    // that did open, so readers and priorities stay paired by index. Example: with three nodes
    // where the middle file is missing, opened is 2, and the priorities of the first and third
    // nodes sit at 0 and 1.
    if (!readers[static_cast<size_t>(opened)].Open(ignored, t_path(n->path), nullptr, t_fileBufferRead::e_wholeFile))
      continue;
    priorities[static_cast<size_t>(opened++)] = n->priority;
  }

  i_extDictBuilder* builder = g_builder.load();
  // These checks come after the list has been taken, so a missing builder or target still empties
  // it.
  if (builder == nullptr) return err << u"构造扩展词库时，细胞词库加载失败";
  if (m_target[0] == 0) return err << u"扩展词库没有文件名，不构造";
  unsigned char* image = nullptr;
  int size = 0;
  if (!builder->BuildImage(err, heap, readers.get(), priorities.get(), opened, image, size)) return false;
  // The file is replaced whole: a reader never sees a part-written image.
  const std::span<const unsigned char> bytes(image, static_cast<size_t>(size));
  if (!t_fileWrite::WriteReplacing(err, t_path(m_target), {bytes})) return err << u"扩展词库文件创建失败";
  return t_error::SUCCEED();
}

bool t_extDict_ng::GetCurrentFileName(t_error& err) {
  const t_path path = t_userHooks::GetUserFile(c_fileName);
  // The target is cleared first, so any failure leaves no target.
  m_target[0] = 0;
  if (path.IsEmpty()) return t_userHooks::NoUserFile(err, c_fileName);
  crt_wcscpy_s(m_target, t_path::c_nameUnits, path.sz());
  return t_error::SUCCEED();
}

bool t_extDict_ng::RunScdRegUpdate(t_error& err) {
  i_extDictBuilder* builder = g_builder.load();
  // Without a builder this is an error; otherwise the update runs in the calling thread.
  return builder != nullptr ? builder->RunUpdate(err) : err << u"细胞词库更新不可用";
}

void t_extDict_ng::Rebuild(t_error& err) {
  const t_path path = t_userHooks::GetUserFile(c_fileName);
  // The old file is deleted, ignoring any error, before the update builds it again.
  if (!path.IsEmpty()) path.DeleteFile_IgnoreError();
  RunScdRegUpdate(err);
}

bool t_extDict_ng::CBAsyncLoad(t_error& err) {
  // The load runs inside a conversion; a failed allocation there (in the
  // rebuild it may start) keeps the image in use instead of ending the
  // process.
  return n_alloc::GuardAllocation(u"扩展词库载入", [&] { return LoadOnce(err); });
}

bool t_extDict_ng::LoadOnce(t_error& err) {
  // Without a user file nothing is built, read or deleted.
  const t_path path = t_userHooks::GetUserFile(c_fileName);
  if (path.IsEmpty()) return t_userHooks::NoUserFile(err, c_fileName);
  t_fileRead file;
  t_error openErr;
  if (!file.Open(openErr, path)) {
    // A file that exists but cannot be opened is an error. Only a missing file starts the update,
    // and the load still reports success.
    if (path.FileExists()) return err << u"打开扩展词库失败";
    RunScdRegUpdate(err);
    return t_error::SUCCEED();
  }
  const unsigned int size = file.GetSize();
  if (size < sizeof(ExtDictFile_Header_ng)) {
    // The file is closed before Rebuild deletes it.
    file.Close();
    Rebuild(err);
    return err << u"扩展词库格式错误，加载失败";
  }
  // The block is the base class's own buffer, sized to the whole file.
  unsigned char* block = AllocateBuffer(err, static_cast<int>(size));
  if (block == nullptr) return err << u"申请内存失败";
  // A failed read leaves the block zero-filled, which Validate refuses.
  t_error readErr;
  file.Read(readErr, block, size);
  file.Close();
  if (!n_extDictFile::Validate(block, size)) {
    Rebuild(err);
    return err << u"扩展词库格式错误，加载失败";
  }
  // Cached for ExistDelWordTable, so that check needs no image access.
  m_hasDelWords = Load<ExtDictFile_Header_ng>(block).delWordCount > 0;
  return t_error::SUCCEED();
}

const unsigned char* t_extDict_ng::Image(const t_lockerMemSharable& lock, ExtDictFile_Header_ng& h) const {
  const unsigned char* image = GetBasePtr(lock);
  // An image shorter than the header counts as no image, so every query returns its empty result.
  if (image == nullptr || GetSize() < sizeof h) return nullptr;
  h = Load<ExtDictFile_Header_ng>(image);
  return image;
}

const unsigned char* t_extDict_ng::EntryPinyin(const unsigned char* image, const ExtDictFile_Header_ng& h, int entry) {
  // Input index records are 12 bytes apart; pinyinOffset counts from the start of the input data
  // section.
  const auto in = Load<ExtDictFile_InputIndex_ng>(image + h.inputIndexOffset + 12 * entry);
  return image + h.inputDataOffset + in.pinyinOffset;
}

int t_extDict_ng::MatchPrefix(const t_lockerMemSharable& lock, const unsigned char* pinyin, unsigned short& more,
                              int& pos) const {
  more = 0;
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  if (image == nullptr || h.inputCount <= 0) return -1;
  const int ids = n_lstring::GetTcharLen(pinyin);
  if (ids == 0) return -1;
  // The first unit of the pinyin selects its hash slot, so every entry of a slot begins with that
  // unit.
  const int id = n_lstring::UnitAt(pinyin, 0);
  if (id >= h.slots) return -1;
  auto slotAt = [&](int s) { return Load<ExtDictFile_Hash_ng>(image + h.hashOffset + 12 * s); };
  const ExtDictFile_Hash_ng slot = slotAt(id);
  if ((slot.filter & n_extDictFile::getHashFilter(pinyin)) == 0) {
    // A filter with no common bit rules out an equal entry in this slot. For a one-unit pinyin,
    // every entry of a non-empty slot begins with it and is longer, so more is set.
    if (ids == 1 && slot.filter != 0) more = 0xFFFF;
    return -1;
  }
  // The search starts at the slot's first entry or at pos, whichever is later, so a caller can
  // resume past an earlier result.
  int lo = slot.firstEntry > pos ? slot.firstEntry : pos;
  int hi = h.inputCount - 1;
  // The range ends just before the first entry of the next non-empty slot; empty slots have filter
  // 0 and are skipped. Example: slot 5 starts at 40, slots 6 and 7 are empty and slot 8 starts at
  // 57, so the range is 40..56. With no later slot the range runs to the last entry.
  for (int s = id + 1; s < h.slots; ++s) {
    const ExtDictFile_Hash_ng later = slotAt(s);
    if (later.filter != 0) {
      hi = later.firstEntry - 1;
      break;
    }
  }
  int match = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = n_lstring::Compare(pinyin, EntryPinyin(image, h, mid));
    if (c == 0) {
      match = mid;
      break;
    }
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  pos = match >= 0 ? match + 1 : lo;
  // In sort order, entries that extend the pinyin follow straight after it, so testing the entry
  // at pos is enough to set more.
  if (pos >= 0 && pos < h.inputCount && n_lstring::Compare(pinyin, EntryPinyin(image, h, pos)) == -1) more = 0xFFFF;
  return match;
}

int t_extDict_ng::GetLongPys(const t_lockerMemSharable& lock, const unsigned char* pinyin, int* entries,
                             const unsigned char** pinyins, int max) const {
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  if (image == nullptr || entries == nullptr || pinyins == nullptr) return 0;
  unsigned short more = 0;
  int pos = 0;
  // Only pos is used: it points just after an exact match, or where the pinyin would be inserted.
  MatchPrefix(lock, pinyin, more, pos);
  int taken = 0;
  for (int e = pos < 0 ? 0 : pos; e < h.inputCount && taken < max; ++e) {
    const unsigned char* py = EntryPinyin(image, h, e);
    // The extending entries are contiguous, so the first entry that does not extend the pinyin
    // ends the run.
    if (n_lstring::Compare(pinyin, py) != -1) break;
    entries[taken] = e;
    pinyins[taken++] = py;
  }
  return taken;
}

int t_extDict_ng::GetWord(const t_lockerMemSharable& lock, int entry, const ExtDictFile_CandIndex_ng*& first) const {
  first = nullptr;
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  if (image == nullptr || entry < 0 || entry >= h.inputCount) return 0;
  const auto in = Load<ExtDictFile_InputIndex_ng>(image + h.inputIndexOffset + 12 * entry);
  // Candidate index records are 22 bytes apart and begin at the entry's firstCand. The pointer is
  // into the image, and LoadCand reads the records from it.
  first = reinterpret_cast<const ExtDictFile_CandIndex_ng*>(image + h.candIndexOffset + 22 * in.firstCand);
  return in.candCount;
}

namespace {

// The lstring at offset within [begin, end) of the image, or null when it
// does not lie wholly inside.
const unsigned char* SectionLstr(const unsigned char* image, int32_t begin, int32_t end, int offset) {
  // The sums are done in 64 bits so that begin plus offset cannot overflow. Each section ends
  // where the next one starts: word data at label data, label data at attached data.
  if (offset < 0 || static_cast<int64_t>(begin) + offset + 2 > end) return nullptr;
  const unsigned char* p = image + begin + offset;
  // The lstring's body must also end within the section, not just its length word.
  return static_cast<int64_t>(begin) + offset + 2 + n_lstring::GetLen(p) <= end ? p : nullptr;
}

}  // namespace

const unsigned char* t_extDict_ng::GetWordData(const t_lockerMemSharable& lock, int offset) const {
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  return image == nullptr ? nullptr : SectionLstr(image, h.wordDataOffset, h.labelDataOffset, offset);
}

const unsigned char* t_extDict_ng::GetLabelData(const t_lockerMemSharable& lock, int offset) const {
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  return image == nullptr ? nullptr : SectionLstr(image, h.labelDataOffset, h.attachedDataOffset, offset);
}

bool t_extDict_ng::WordExists(t_error& err, const t_lockerMemSharable& lock, const unsigned char* pinyin,
                              const unsigned char* word, bool& exists) const {
  exists = false;
  ExtDictFile_Header_ng h;
  if (Image(lock, h) == nullptr) return err << u"查询细胞词库出错";
  // Null arguments are not an error; exists stays false.
  if (pinyin == nullptr || word == nullptr) return t_error::SUCCEED();
  unsigned short more = 0;
  int pos = 0;
  const int entry = MatchPrefix(lock, pinyin, more, pos);
  // Only an exact pinyin entry is searched; its candidates are then compared by text.
  if (entry < 0) return t_error::SUCCEED();
  const ExtDictFile_CandIndex_ng* first = nullptr;
  const int n = GetWord(lock, entry, first);
  for (int i = 0; i < n && !exists; ++i) {
    const auto cand = n_extDictFile::LoadCand(first, i);
    const unsigned char* text = GetWordData(lock, cand.wordOffset);
    // The loop stops at the first hit. A word offset outside the word section counts as no match.
    exists = text != nullptr && n_lstring::Compare(text, word) == 0;
  }
  return t_error::SUCCEED();
}

void t_extDict_ng::QueryDelWordTbl(const t_lockerMemSharable& lock, const unsigned char* word, bool& deleted) const {
  deleted = false;
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  if (image == nullptr || n_lstring::GetTcharLen(word) == 0 || h.delWordCount <= 0) return;
  const uint16_t unit = n_lstring::UnitAt(word, 0);
  // The table holds one 4-byte list offset per high byte of the first unit; 0 or below means no
  // list. Example: unit 0x4E2D uses slot 0x4E.
  const auto list = Load<int32_t>(image + h.delTableOffset + 4 * (unit >> 8));
  if (list <= 0) return;
  // A list is a 16-bit count followed by 16-byte elements sorted by first unit, so the scan stops
  // once an element's unit passes the word's.
  const auto count = Load<int16_t>(image + list);
  const uint64_t filter = n_extDictFile::getDelTblHashFilter(word);
  for (int e = 0; e < count; ++e) {
    const auto el = Load<ExtDictFile_DelWordHash_ng>(image + list + 2 + 16 * e);
    if (el.firstUnit > unit) return;
    if (el.firstUnit != unit || (el.filter & filter) == 0) continue;
    for (int w = el.firstWord; w < el.firstWord + el.wordCount; ++w) {
      // Words are reached through an array of 4-byte image offsets, indexed from firstWord.
      const auto text = Load<int32_t>(image + h.delOffsetArrayOffset + 4 * w);
      if (n_lstring::Compare(image + text, word) == 0) {
        deleted = true;
        return;
      }
    }
  }
}

const unsigned char* t_extDict_ng::GetAttachedInfo(const t_lockerMemSharable& lock, const unsigned char* word) const {
  ExtDictFile_Header_ng h;
  const unsigned char* image = Image(lock, h);
  if (image == nullptr || word == nullptr) return nullptr;
  int lo = 0;
  // Attached records are found by binary search over a sorted index of 4-byte offsets, counted
  // from the attached data section; each record holds its word at byte 4.
  int hi = h.attachedCount - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const unsigned char* record = image + h.attachedDataOffset + Load<int32_t>(image + h.attachedIndexOffset + 4 * mid);
    const int c = n_lstring::Compare(word, record + 4);
    if (c == 0) return record;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

void t_extDict_ng::InjectAttachedInfo(const t_lockerMemSharable& lock, t_candEntry** candidates, int n) const {
  for (int i = 0; candidates != nullptr && i < n; ++i)
    if (candidates[i] != nullptr) candidates[i]->m_lstrExtInfo = GetAttachedInfo(lock, candidates[i]->m_lstrCand);
}
