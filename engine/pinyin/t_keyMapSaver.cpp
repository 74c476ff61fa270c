/*
 * Reads, checks, converts, merges and writes the key map's use-statistics file. Save copies the
 * live table out under the shared-memory lock, and ReConstruct rewrites its readings from pinyin
 * ids into spellings. That copy is merged over any existing file before SaveFile writes it.
 * LoadLocalInfoToMem goes the other way: it matches file readings to table readings by spelling
 * and copies their hit counts back. Merge, LoadLocalInfoToMem and Dump each run file buffers
 * through CheckLocalInfoValid first, and the merge walks assume both key arrays stand in
 * CompareKeys order.
 */
#include "t_keyMapSaver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/lstring.h"
#include "base/t_file.h"
#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "t_keyMap.h"

using namespace n_keyMapTable;

namespace {

// Key records follow the header directly, and readings follow the keys at
// t_header::GetSize(keyCount, 0). Callers must have checked the buffer's size before using these
// helpers.
const t_header* HeaderOf(const uint8_t* data) { return reinterpret_cast<const t_header*>(data); }
const t_key* KeysOf(const uint8_t* data) { return reinterpret_cast<const t_key*>(data + sizeof(t_header)); }
template <typename T>
const T* PysOf(const uint8_t* data) {
  return reinterpret_cast<const T*>(data + t_header::GetSize(HeaderOf(data)->keyCount, 0));
}

// Orders keys by n_lstring::Compare over the raw record bytes. The merge walks in Merge and
// LoadLocalInfoToMem need both key arrays already sorted in this order, or matching keys are
// passed over.
int CompareKeys(const t_key& a, const t_key& b) {
  return n_lstring::Compare(reinterpret_cast<const unsigned char*>(&a), reinterpret_cast<const unsigned char*>(&b));
}

// Stops at the first zero unit or after all 8. A spelling filling every unit gives length 8, which
// CheckLocalInfoValid rejects, so valid records yield at most 7 units.
std::u16string_view SpellingOf(const t_keyMapSaver::t_py_file& py) {
  size_t n = 0;
  while (n < 8 && py.spelling[n] != 0) ++n;
  return {py.spelling, n};
}

// Walks two reading lists in spelling order; `both` decides the record of a
// spelling present in each.
template <typename Both>
void MergeBySpelling(const t_keyMapSaver::t_py_file* a, int na, const t_keyMapSaver::t_py_file* b, int nb,
                     t_keyMapSaver::t_py_file* out, int& n, Both both) {
  // out must have room for na + nb records, and both inputs must be sorted by spelling. Example: a
  // = {ba, ma} and b = {ma, pa} give ba, both(ma, ma), pa, so n = 3.
  int i = 0, j = 0;
  n = 0;
  while (i < na || j < nb) {
    if (j >= nb || (i < na && SpellingOf(a[i]) < SpellingOf(b[j]))) {
      out[n++] = a[i++];
    } else if (i >= na || SpellingOf(b[j]) < SpellingOf(a[i])) {
      out[n++] = b[j++];
    } else {
      out[n++] = both(a[i++], b[j++]);
    }
  }
}

// Non-ASCII units print as '?', so only ASCII keys and spellings read back exactly in Dump output.
std::string SaverNarrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

bool t_keyMapSaver::CheckLocalInfoValid(const uint8_t* data, unsigned long length) {
  if (data == nullptr || length < sizeof(t_header)) return false;
  const t_header& header = *HeaderOf(data);
  // The header must carry the magic value and at least as many readings as keys.
  if (header.magic != c_magic || header.keyCount < 0 || header.pyCount < header.keyCount) return false;
  // Computed in 64 bits so large counts cannot wrap below length. Example: 2 keys and 3 readings
  // need 12 + 48 + 60 = 120 bytes.
  const uint64_t need = 12 + 24 * uint64_t(header.keyCount) + 20 * uint64_t(header.pyCount);
  if (need > length) return false;
  const t_key* keys = KeysOf(data);
  for (int32_t k = 0; k < header.keyCount; ++k) {
    const t_key& key = keys[k];
    const int units = key.cbText / 2;
    // cbText counts bytes, so it must be even and give between 1 and c_keyUnits characters.
    if (key.cbText % 2 != 0 || units < 1 || units > c_keyUnits) return false;
    // A 7-character key fills its text area; a shorter one is zero-ended.
    if (units < c_keyUnits && key.text[units] != 0) return false;
    // firstPy must lie inside the reading array even for a key with no readings. The end is summed
    // in 64 bits so firstPy + pyCount cannot overflow.
    if (key.pyCount < 0 || key.firstPy < 0 || key.firstPy >= header.pyCount) return false;
    if (int64_t(key.firstPy) + key.pyCount > header.pyCount) return false;
  }
  const t_py_file* pys = PysOf<t_py_file>(data);
  for (int32_t i = 0; i < header.pyCount; ++i) {
    // Every hit count must be non-negative, and every spelling must end with a zero within its 8
    // units.
    if (pys[i].hit < 0 || SpellingOf(pys[i]).size() >= 8) return false;
  }
  return true;
}

bool t_keyMapSaver::LoadFile(t_error& err, const t_path& path, t_buffer& buffer) {
  buffer.clear();
  // A missing file is not an error: the buffer stays empty, which Save treats as nothing to merge.
  if (!path.FileExists()) return true;
  t_fileBufRead reader;
  if (!reader.Open(err, path)) return err << u"打开文件失败";
  buffer.assign(reader.GetBuffer(), reader.GetBuffer() + reader.GetFileSize());
  if (!CheckLocalInfoValid(buffer.data(), buffer.size())) {
    // The bad file is removed, so the next Save writes a fresh one instead of failing to merge
    // with it again.
    path.DeleteFile_IgnoreError();
    return err << u"键音数据文件内容不正确";
  }
  return true;
}

bool t_keyMapSaver::ReConstruct(t_error& err, const t_pySpellings& spellings, t_buffer& buffer) {
  if (buffer.size() < sizeof(t_header)) return err << u"保存keymap失败";
  const t_header& header = *HeaderOf(buffer.data());
  // Guards the in-place rewrite below from reading past the buffer.
  if (t_header::GetSize(header.keyCount, header.pyCount) > buffer.size()) return err << u"保存keymap失败";
  // Table readings are converted in place at the same 20-byte stride, so key records and their
  // firstPy indexes stay valid. memcpy avoids alignment and aliasing assumptions.
  uint8_t* base = buffer.data() + t_header::GetSize(header.keyCount, 0);
  for (int32_t i = 0; i < header.pyCount; ++i) {
    t_py py;
    std::memcpy(&py, base + 20 * i, sizeof(py));
    t_py_file record{};
    // An unknown id, or a spelling of 8 units or more, leaves the record's spelling all zeros.
    const char16_t* spelling = spellings.GetSpelling(py.id);
    const std::u16string_view text = spelling != nullptr ? spelling : u"";
    if (text.size() < 8) std::copy(text.begin(), text.end(), record.spelling);
    record.hit = py.hit;
    std::memcpy(base + 20 * i, &record, sizeof(record));
  }
  return true;
}

bool t_keyMapSaver::MergePysOfSameKeyByCover(t_error&, const t_py_file* first, int firstCount, const t_py_file* second,
                                             int secondCount, t_py_file* out, int& outCount) {
  // On a shared spelling the first list's record wins; readings found in only one list are kept.
  MergeBySpelling(first, firstCount, second, secondCount, out, outCount,
                  [](const t_py_file& a, const t_py_file&) { return a; });
  return true;
}

bool t_keyMapSaver::MergePysOfSameKeyByMax(t_error&, const t_py_file* first, int firstCount, const t_py_file* second,
                                           int secondCount, t_py_file* out, int& outCount) {
  // On a shared spelling the larger hit count wins; hits 4 and 9 give 9.
  MergeBySpelling(first, firstCount, second, secondCount, out, outCount, [](const t_py_file& a, const t_py_file& b) {
    t_py_file r = a;
    r.hit = std::max(a.hit, b.hit);
    return r;
  });
  return true;
}

bool t_keyMapSaver::Merge(t_error& err, const t_buffer& first, const t_buffer& second, t_buffer& out,
                          t_pyMerger merger) {
  if (!CheckLocalInfoValid(first.data(), first.size()) || !CheckLocalInfoValid(second.data(), second.size()))
    return err << u"合并KeyMap信息失败";
  const t_header& h1 = *HeaderOf(first.data());
  const t_header& h2 = *HeaderOf(second.data());
  const t_key* k1 = KeysOf(first.data());
  const t_key* k2 = KeysOf(second.data());
  const t_py_file* p1 = PysOf<t_py_file>(first.data());
  const t_py_file* p2 = PysOf<t_py_file>(second.data());

  std::vector<t_key> keys;
  std::vector<t_py_file> pys;
  // The output never exceeds the sum of both inputs, so reserving that much avoids reallocations.
  keys.reserve(size_t(h1.keyCount) + size_t(h2.keyCount));
  pys.reserve(size_t(h1.pyCount) + size_t(h2.pyCount));
  // Copies a key whose readings come from one side only and rebases firstPy onto the output's
  // compacted reading array. Example: a key at firstPy 5 in its input lands at firstPy 2 if two
  // readings were written before it.
  auto copyKey = [&](const t_key& key, const t_py_file* readings) {
    t_key record = key;
    record.firstPy = static_cast<int32_t>(pys.size());
    pys.insert(pys.end(), readings + key.firstPy, readings + key.firstPy + key.pyCount);
    keys.push_back(record);
  };

  int i = 0, j = 0;
  while (i < h1.keyCount && j < h2.keyCount) {
    const int c = CompareKeys(k1[i], k2[j]);
    if (c < 0) {
      copyKey(k1[i++], p1);
    } else if (c > 0) {
      copyKey(k2[j++], p2);
    } else {
      // For a key found in both inputs, the key record comes from first, and the merger combines
      // both reading lists into a buffer sized for the two.
      t_key record = k1[i];
      record.firstPy = static_cast<int32_t>(pys.size());
      std::vector<t_py_file> merged(size_t(k1[i].pyCount) + size_t(k2[j].pyCount));
      int n = 0;
      if (!merger(err, p1 + k1[i].firstPy, k1[i].pyCount, p2 + k2[j].firstPy, k2[j].pyCount, merged.data(), n))
        return err << u"合并KeyMap信息失败";
      pys.insert(pys.end(), merged.begin(), merged.begin() + n);
      record.pyCount = n;
      keys.push_back(record);
      ++i;
      ++j;
    }
  }
  // Keys left over in either input are copied once the other runs out.
  for (; i < h1.keyCount; ++i) copyKey(k1[i], p1);
  for (; j < h2.keyCount; ++j) copyKey(k2[j], p2);

  // The output is rebuilt with the magic value and the new counts, its readings laid out in key
  // order.
  const t_header header{c_magic, static_cast<int32_t>(keys.size()), static_cast<int32_t>(pys.size())};
  out.resize(t_header::GetSize(header.keyCount, header.pyCount));
  std::memcpy(out.data(), &header, sizeof(header));
  std::memcpy(out.data() + sizeof(header), keys.data(), keys.size() * sizeof(t_key));
  std::memcpy(out.data() + t_header::GetSize(header.keyCount, 0), pys.data(), pys.size() * sizeof(t_py_file));
  return true;
}

bool t_keyMapSaver::SaveFile(t_error& err, const t_path& path, const t_buffer& data) {
  // An empty buffer is refused, so an empty file never replaces the stored statistics.
  if (data.empty()) return err << u"需要保存的数据为空";
  t_fileBufWrite writer;
  if (!writer.Write(err, data.data(), data.size())) return err << u"写文件失败";
  if (!writer.Close(err, path)) return err << u"将文件保存回磁盘失败";
  return true;
}

bool t_keyMapSaver::Save(t_error& err, t_keyMap* keyMap) {
  const t_path file = keyMap->GetUserFile();
  // Without a user file nothing is written, and the hook decides the result.
  if (file.IsEmpty()) return t_userHooks::NoUserFile(err, t_keyMap::c_fileName);
  t_mutex::t_locker locker(nullptr, 100);
  // The key map's process mutex is held for the whole save, including the file merge.
  if (!locker.Lock(err, *keyMap->GetProcMutex())) return err << u"保存keymap统计数据前加锁失败";
  return Save(err, keyMap, locker, file);
}

bool t_keyMapSaver::Save(t_error& err, t_keyMap* keyMap, t_mutex::t_locker&, const t_path& file) {
  t_buffer copy;
  {
    t_lockerMemSharable memLock;
    if (!memLock.Lock(err)) return err << u"保存keymap时锁内存锁失败";
    if (!keyMap->IsValid(memLock)) return true;  // no table yet: nothing to save
    if (!keyMap->SaveTo(err, memLock, copy)) return err << u"保存keymap失败";
  }
  // Spellings are needed to turn pinyin ids into the spellings the file stores.
  if (keyMap->GetSpellings() == nullptr || !ReConstruct(err, *keyMap->GetSpellings(), copy))
    return err << u"保存keymap失败";
  // The live copy goes first in the merge, so its counts cover the file's for shared spellings.
  // Keys and readings that only the file has are kept.
  if (file.FileExists()) {
    t_buffer old;
    // A file that fails to load is treated as empty and its error discarded; an invalid file has
    // already been deleted by LoadFile.
    if (!LoadFile(err, file, old)) {
      err.Reset();
      old.clear();
    }
    if (!old.empty()) {
      t_buffer merged;
      if (Merge(err, copy, old, merged, &MergePysOfSameKeyByCover)) {
        copy.swap(merged);
      } else {
        // A merge failure is not fatal: its error is cleared and the live copy is written alone.
        err << u"合并keymap信息失败";
        err.Reset();
      }
    }
  }
  if (!SaveFile(err, file, copy)) return err << u"保存Keymap统计信息失败";
  return true;
}

bool t_keyMapSaver::Merge(t_error& err, t_mutex::t_locker&, const t_path& first, const t_path& second,
                          const t_path& out) {
  const bool has1 = first.FileExists(), has2 = second.FileExists();
  if (!has1 && !has2) return err << u"合并失败:两个源文件均不存在";
  // With only one source present, it is copied as it stands, without validation.
  if (!has1 || !has2) {
    if (!(has1 ? first : second).CopyFileTo(err, out, false)) return err << u"合并文件失败";
    return true;
  }
  t_buffer a, b, merged;
  if (!LoadFile(err, first, a) || !LoadFile(err, second, b)) return err << u"加载文件失败";
  // With both sources present, shared readings keep the larger hit count.
  if (!Merge(err, a, b, merged, &MergePysOfSameKeyByMax)) return err << u"合并文件失败";
  if (!SaveFile(err, out, merged)) return err << u"保存合并后文件失败";
  return true;
}

bool t_keyMapSaver::LoadLocalInfoToMem(t_error& err, uint8_t* table, const t_buffer& file,
                                       const t_pySpellings& spellings) {
  // Without loaded spellings, no table reading could be matched by spelling.
  if (spellings.GetCount() == 0) return err << u"加载键音映射次数失败：音节库尚未加载";
  if (!CheckLocalInfoValid(file.data(), file.size())) return err << u"键音数据文件内容不正确";
  // The table is taken as valid; only the file buffer is checked.
  const t_header& th = *HeaderOf(table);
  const t_header& fh = *HeaderOf(file.data());
  const t_key* tk = KeysOf(table);
  const t_key* fk = KeysOf(file.data());
  t_py* tp = const_cast<t_py*>(PysOf<t_py>(table));
  const t_py_file* fp = PysOf<t_py_file>(file.data());

  int i = 0, j = 0;
  while (i < th.keyCount && j < fh.keyCount) {
    const int c = CompareKeys(tk[i], fk[j]);
    if (c < 0) {
      ++i;
    } else if (c > 0) {
      ++j;
    } else {
      // Both reading lists stand in spelling order.
      t_py* a = tp + tk[i].firstPy;
      const t_py_file* b = fp + fk[j].firstPy;
      int x = 0, y = 0;
      while (x < tk[i].pyCount && y < fk[j].pyCount) {
        const char16_t* spelling = spellings.GetSpelling(a[x].id);
        const std::u16string_view mine = spelling != nullptr ? spelling : u"";
        const std::u16string_view theirs = SpellingOf(b[y]);
        if (mine < theirs) {
          ++x;
        } else if (theirs < mine) {
          ++y;
        } else {
          a[x++].hit = b[y++].hit;
        }
      }
      ++i;
      ++j;
    }
  }
  // The per-pinyin counters sit directly after the table's readings. Each reading's hit is added
  // to its id's counter, so an id under several keys sums them: hits 3 under ba and 2 under b add
  // 5. Ids outside 0 to c_counterCount - 1 are skipped.
  auto* counters = reinterpret_cast<int32_t*>(table + t_header::GetSize(th.keyCount, th.pyCount));
  for (int32_t p = 0; p < th.pyCount; ++p) {
    if (tp[p].id >= 0 && tp[p].id < c_counterCount) counters[tp[p].id] += tp[p].hit;
  }
  return true;
}

void t_keyMapSaver::Dump(const t_buffer& file) {
  // An invalid buffer prints nothing.
  if (!CheckLocalInfoValid(file.data(), file.size())) return;
  std::printf("\ndump key Map ... \n");
  const t_header& header = *HeaderOf(file.data());
  const t_key* keys = KeysOf(file.data());
  const t_py_file* pys = PysOf<t_py_file>(file.data());
  for (int32_t k = 0; k < header.keyCount; ++k) {
    std::printf("%s --> \n", SaverNarrow({keys[k].text, size_t(keys[k].Length())}).c_str());
    for (int i = 0; i < keys[k].pyCount; ++i) {
      const t_py_file& py = pys[keys[k].firstPy + i];
      std::printf("\t%s, %d ", SaverNarrow(SpellingOf(py)).c_str(), py.hit);
    }
    std::printf("\n");
  }
}
