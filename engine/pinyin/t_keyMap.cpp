/*
 * Maps typed keys to pinyin readings from a table held in a process-private memory block tagged
 * with a generation number. CBUpdate rebuilds the table: the shell builds the keys and readings,
 * saved user statistics are applied, and the finished block is swapped in under the memory lock. A
 * table holds a header, keys sorted inside first-unit buckets, each key's readings, one counter
 * per pinyin id, the bucket hash and two flag bytes. MatchPrefix turns a key into an index that
 * GetPy, IsFuzzy and Hit take. Hit raises the counters and hit counts that GetPy turns into
 * weights.
 */
#include "t_keyMap.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "auxdict/t_cloudCache.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_renewableMemory.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"
#include "dict/t_sysCopusPy.h"
#include "n_keyMapEnv.h"
#include "t_keyMapSaver.h"
#include "t_keyMapShell.h"

using namespace n_keyMapTable;

namespace {

// Names shared across processes: the mutex, and the base that CBUpdate joins with a version to
// name each block.
constexpr const char16_t* c_mutexName = n_crossProcessNames::c_keyMapMutex;
constexpr const char16_t* c_blockBase = n_crossProcessNames::c_keyMapBlock;

// Readings start where a table of keyCount keys and no readings would end. The counters follow the
// full TableSize, then come the bucket hash, then the default-map and fuzzy flag bytes.
const t_header* Header(const uint8_t* table) { return reinterpret_cast<const t_header*>(table); }
const t_key* Keys(const uint8_t* table) { return reinterpret_cast<const t_key*>(table + sizeof(t_header)); }
t_key* Keys(uint8_t* table) { return reinterpret_cast<t_key*>(table + sizeof(t_header)); }
t_py* Pys(uint8_t* table) { return reinterpret_cast<t_py*>(table + t_header::GetSize(Header(table)->keyCount, 0)); }
const t_py* Pys(const uint8_t* table) {
  return reinterpret_cast<const t_py*>(table + t_header::GetSize(Header(table)->keyCount, 0));
}
uint32_t TableSize(const uint8_t* table) { return t_header::GetSize(Header(table)->keyCount, Header(table)->pyCount); }
int32_t* Counters(uint8_t* table) { return reinterpret_cast<int32_t*>(table + TableSize(table)); }
const int32_t* Counters(const uint8_t* table) { return reinterpret_cast<const int32_t*>(table + TableSize(table)); }

// Used for printf output: ASCII units are kept and others become '?', stopping at units or at a
// terminator, so u"lü" gives "l?".
std::string Narrow(const char16_t* text, int units) {
  std::string out;
  for (int i = 0; i < units && text[i] != 0; ++i) out.push_back(text[i] < 128 ? static_cast<char>(text[i]) : '?');
  return out;
}

}  // namespace

t_keyMap& t_keyMap::GetInstance() {
  return t_singleton<t_keyMap>::Get([] { return new t_keyMap(); });
}

// Settings come from n_keyMapEnv until SetSource replaces them.
t_keyMap::t_keyMap() : t_versionReg::t_interface(t_versionReg::vrKeyMap), m_settings(n_keyMapEnv::ReadSettings) {}

t_keyMap::~t_keyMap() { Destory(); }

void t_keyMap::SetSource(t_settingsSource settings, const t_pySpellings* spellings) {
  m_settings = std::move(settings);
  // Only the pointer is kept, so the caller must keep the spellings alive.
  m_spellings = spellings;
}

const t_pySpellings* t_keyMap::GetSpellings() const {
  // Caller spellings win; the table spellings are used once CBUpdate has loaded any.
  if (m_spellings != nullptr) return m_spellings;
  return m_tableSpellings.GetCount() > 0 ? &m_tableSpellings : nullptr;
}

bool t_keyMap::Create(t_error& err) {
  if (!t_memSharable_t<t_lockerMemSharable>::Init(err)) return false;
  // A second call finds the mutex valid and does nothing more.
  if (m_mutex.IsValid()) return true;
  if (!m_mutex.Create(err, c_mutexName)) return err(u"异步Filemap(%s)创建失败(mutex)", c_mutexName);
  return true;
}

void t_keyMap::Destory() {
  m_block.Destroy();
  std::memset(m_blockName, 0, sizeof(m_blockName));
  // A new generation also marks the emptied state, as it does after each rebuild.
  m_generation = NextGeneration();
}

uint32_t t_keyMap::NextGeneration() {
  static std::atomic<uint32_t> counter{0};
  // Skips 0 on wrap, so 0 is never handed out: a counter at 0xFFFFFFFF gives 0, loops, and then
  // yields 1.
  uint32_t generation = 0;
  while (generation == 0) generation = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return generation;
}

uint8_t* t_keyMap::GetBasePtr(const t_lockerMemSharable& lock) const {
  // The block's GetBasePtr is not const, hence the cast; the writable pointer is what lets Hit
  // change the table.
  return static_cast<uint8_t*>(const_cast<t_shareMem_t<t_lockerMemSharable>&>(m_block).GetBasePtr(lock));
}

t_keyHashItem* t_keyMap::GetKeyHash(uint8_t* table) { return GetKeyHashBaseOnSize(table, TableSize(table)); }

t_keyHashItem* t_keyMap::GetKeyHashBaseOnSize(uint8_t* table, uint32_t size) {
  // Takes the size explicitly so that CBUpdate can place the buckets from the shell's size before
  // the header exists.
  return reinterpret_cast<t_keyHashItem*>(table + size + c_countersSize);
}

uint8_t* t_keyMap::GetPDefaultMap(uint8_t* table) { return table + TableSize(table) + c_countersSize + c_bucketsSize; }

uint8_t* t_keyMap::GetPFuzzyMap(uint8_t* table) { return GetPDefaultMap(table) + 1; }

bool t_keyMap::IsInited(const t_lockerMemSharable& lock) const { return m_block.IsValid() && m_block.IsInited(lock); }

// IsValid also needs the mutex from Create, while IsInited needs only the block.
bool t_keyMap::IsValid(const t_lockerMemSharable& lock) const { return m_mutex.IsValid() && IsInited(lock); }

t_path t_keyMap::GetUserFile(const t_keyMapSettings& settings) {
  return t_userHooks::UserFileIn(settings.userFolder.sz(), c_fileName);
}

t_path t_keyMap::GetUserFile() const {
  t_keyMapSettings settings;
  // No settings source, or a failed read, gives an empty path.
  if (!m_settings || !m_settings(settings)) return t_path();
  return GetUserFile(settings);
}

// ---------------------------------------------------------------- queries

int t_keyMap::MatchPrefix(const t_lockerMemSharable& lock, const uint8_t* key, bool& hasLonger, bool& allCover) const {
  // Early -1 returns leave hasLonger and allCover untouched.
  if (key == nullptr || !IsInited(lock)) return -1;
  const int length = n_lstring::GetTcharLen(key);
  if (length == 0) return -1;
  uint8_t* table = GetBasePtr(lock);
  // Keys are bucketed by their first unit and sorted within a bucket, so only that bucket is
  // searched.
  const int b = BucketOf(n_lstring::UnitAt(key, 0));
  if (b < 0) return -1;
  const t_keyHashItem& bucket = GetKeyHash(table)[b];
  if (bucket.count <= 0) return -1;
  const t_key* keys = Keys(table);
  allCover = false;

  if (length == 1) {
    // A one-unit key (2 bytes of text) sorts first in its bucket. If the first key is longer,
    // there is no match, but longer keys exist.
    if (keys[bucket.first].cbText == 2) {
      hasLonger = bucket.count > 1;
      allCover = (bucket.coverMask & 1u) != 0;
      return bucket.first;
    }
    hasLonger = true;
    return -1;
  }

  hasLonger = false;
  int lo = bucket.first, hi = bucket.first + bucket.count;  // search [lo, hi)
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = n_lstring::Compare(reinterpret_cast<const unsigned char*>(&keys[mid]), key);
    if (c == 0) {
      const int end = bucket.first + bucket.count;
      // Only the next key is compared, since sorted order puts keys that extend key right after
      // it.
      if (mid + 1 < end && n_lstring::Compare(key, reinterpret_cast<const unsigned char*>(&keys[mid + 1])) == -1)
        hasLonger = true;
      const int position = mid - bucket.first;
      // coverMask has one bit per bucket position up to 31, so later keys report allCover false.
      if (position < 32) allCover = ((bucket.coverMask >> position) & 1u) != 0;
      return mid;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Without a match, lo is where key would sit, so the key there is the only possible extension.
  if (lo < bucket.first + bucket.count &&
      n_lstring::Compare(key, reinterpret_cast<const unsigned char*>(&keys[lo])) == -1)
    hasLonger = true;
  return -1;
}

int t_keyMap::GetPy(t_error&, const t_lockerMemSharable& lock, int keyIndex, int16_t* ids, float* weights, bool* cover,
                    int max) const {
  if (!lock.IsValid() || !IsInited(lock)) return 0;
  const uint8_t* table = GetBasePtr(lock);
  if (keyIndex < 0 || keyIndex >= Header(table)->keyCount) return 0;
  const t_key& key = Keys(table)[keyIndex];
  const t_py* pys = Pys(table) + key.firstPy;
  const int32_t* counters = Counters(table);

  // Gray mode returns all readings up to max, with gray ones at weight 0.5; std::max gives 0 for a
  // negative max.
  if (m_gray) {
    const int n = std::min(key.pyCount, max);
    for (int i = 0; i < n; ++i) {
      ids[i] = pys[i].id;
      cover[i] = pys[i].cover != 0;
      weights[i] = pys[i].gray ? 0.5f : 1.0f;
    }
    return std::max(n, 0);
  }
  int n = 0;
  for (int i = 0; i < key.pyCount && n < max; ++i) {
    const t_py& py = pys[i];
    // Outside gray mode, gray readings are left out.
    if (py.gray) continue;
    ids[n] = py.id;
    cover[n] = py.cover != 0;
    if (py.cover || py.fuzzy) {
      // Fresh statistics give 0.1 to an abbreviation and 0.4 to a fuzzy
      // reading; a reading the user keeps choosing tends towards 1.
      const float x = static_cast<float>(static_cast<uint32_t>(counters[py.id]));
      const float h = static_cast<float>(py.hit);
      const float k = py.cover ? 20.0f : 80.0f;
      // As x grows, the first factor tends to 1 and the weight to (h + k) / x. Example: x 1000, h
      // 980 and an abbreviation (k 20) give 0.9945 * 1000 / 1000 ≈ 0.99.
      weights[n] = ((x - 100.0f) / (x - 90.0f) + 1.0f) * 0.5f * (h + k) / x;
    } else {
      weights[n] = 1.0f;
    }
    ++n;
  }
  return n;
}

const t_py* t_keyMap::FindReading(const uint8_t* table, int keyIndex, int pinyinId) const {
  if (keyIndex < 0 || keyIndex >= Header(table)->keyCount) return nullptr;
  const t_key& key = Keys(table)[keyIndex];
  const t_py* pys = Pys(table) + key.firstPy;
  // A linear scan of the key's own readings; null for a bad index or an absent reading.
  for (int i = 0; i < key.pyCount; ++i) {
    if (pys[i].id == pinyinId) return &pys[i];
  }
  return nullptr;
}

bool t_keyMap::Hit(t_error& err, const t_lockerMemSharable& lock, int keyIndex, int pinyinId) {
  if (!lock.IsValid() || !IsInited(lock)) return err << u"键音映射表尚未初始化";
  uint8_t* table = GetBasePtr(lock);
  // The counter rises before the lookup, so an id with no reading under this key is still counted
  // even though the call fails.
  if (pinyinId >= 0 && pinyinId < c_counterCount) ++Counters(table)[pinyinId];
  auto* py = const_cast<t_py*>(FindReading(table, keyIndex, pinyinId));
  if (py == nullptr) return err << u"找不到的键音映射关系";
  ++py->hit;
  return true;
}

bool t_keyMap::IsFuzzy(const t_lockerMemSharable& lock, int keyIndex, int pinyinId) const {
  if (!m_block.IsValid()) return false;
  const t_py* py = FindReading(GetBasePtr(lock), keyIndex, pinyinId);
  if (py == nullptr) return false;
  // In gray mode the gray flag answers for fuzziness.
  return m_gray ? py->gray != 0 : py->fuzzy != 0;
}

bool t_keyMap::IsFuzzy(const t_lockerMemSharable& lock, const uint8_t* key, int pinyinId) const {
  if (!lock.IsValid() || !IsInited(lock)) return false;
  bool hasLonger = false, allCover = false;
  // Only an exact key match counts; a prefix that only has longer keys gives false.
  const int index = MatchPrefix(lock, key, hasLonger, allCover);
  return index >= 0 && IsFuzzy(lock, index, pinyinId);
}

void t_keyMap::ResetCount(uint8_t* table) {
  t_py* pys = Pys(table);
  for (int32_t i = 0; i < Header(table)->pyCount; ++i) pys[i].hit = 0;
  int32_t* counters = Counters(table);
  // Counters restart at c_counterStart, not at 0.
  for (int i = 0; i < c_counterCount; ++i) counters[i] = c_counterStart;
}

void t_keyMap::ResetCount(const t_lockerMemSharable& lock) {
  if (IsInited(lock)) ResetCount(GetBasePtr(lock));
}

// ---------------------------------------------------------------- rebuild

bool t_keyMap::CBUpdate(t_error& err, int32_t newVersion, bool) {
  t_keyMapSettings settings;
  if (!m_settings || !m_settings(settings)) return err << u"获取键音表设置失败";
  // The system pinyin table is loaded once, and only when no caller spellings were set.
  if (m_spellings == nullptr && m_tableSpellings.GetCount() == 0 &&
      !m_tableSpellings.LoadPyTable(err, t_sysCopusPy::Instance()))
    return err << u"构造键音表失败";
  const t_pySpellings* spellings = GetSpellings();
  if (spellings == nullptr || spellings->GetCount() == 0) return err << u"构造键音表失败";
  // The user's key statistics; none without a user file.
  const t_path statistics = GetUserFile(settings);
  char16_t name[t_renewableMemory::c_nameUnits];
  // Each version gets its own block name.
  t_renewableMemory::CreateMemoryName(name, t_renewableMemory::c_nameUnits, c_blockBase, newVersion);

  t_mutex::t_locker procLock(nullptr, 100);
  // A failed lock returns before anything changes, leaving the current table in use.
  if (!procLock.Lock(err, m_mutex)) return err << u"加载键音映射数据前加过程锁失败";

  // Cloud results were keyed by the old readings: empty the cache before the
  // table changes, under the memory lock.
  {
    t_lockerMemSharable cacheLock;
    if (!cacheLock.Lock(err)) return err << u"构造键音表前加内存锁失败";
    if (t_cloudCache* cache = cloudCacheSingleton(); cache != nullptr && cache->IsInited()) cache->Reset(cacheLock);
  }

  // Blocks are private to the process: every process builds its own table
  // from the rule files, so the builder and the statistics file are read
  // without the shared-memory lock.
  auto shell = std::make_unique<t_keyMapShell>();
  if (!shell->Construct(err, settings, *spellings)) return err << u"构造键音表失败";
  const uint32_t size = shell->GetSize();
  t_keyMapSaver::t_buffer saved;
  // A missing or unreadable statistics file is not an error: the error is cleared and the table
  // starts from reset counts.
  if (statistics.IsEmpty() || !t_keyMapSaver::LoadFile(err, statistics, saved)) {
    err.Reset();
    saved.clear();
  }

  t_lockerMemSharable memLock;
  if (!memLock.Lock(err)) return err << u"构造键音表前加内存锁失败";
  t_shareMem_t<t_lockerMemSharable> block;
  // The block adds c_tailSize after the table, where the helpers above place the counters, buckets
  // and flag bytes.
  if (!block.CreateMem(err, memLock, name, size + c_tailSize, false, t_blockMode::processPrivate))
    return err << u"构造键音映射表失败";
  auto* table = static_cast<uint8_t*>(block.GetBasePtr(memLock));
  if (!shell->FillToKeyMap(err, memLock, table, size, GetKeyHashBaseOnSize(table, size))) {
    // A failed fill destroys the current block too, so the map stays uninitialised until a later
    // update succeeds.
    Destory();
    return err << u"键音表构建失败";
  }
  ResetCount(table);
  // Statistics that fail to apply are asserted, then the counts are reset again so no partial
  // statistics remain.
  if (!saved.empty() && !t_keyMapSaver::LoadLocalInfoToMem(err, table, saved, *spellings)) {
    err.Assert();
    err.Reset();
    ResetCount(table);
  }
  // The flags are kept both in members and in the table's two flag bytes.
  m_defaultMap = shell->IsDefaultMap();
  m_fuzzyInMap = shell->IsFuzzyInMap();
  *GetPDefaultMap(table) = m_defaultMap ? 1 : 0;
  *GetPFuzzyMap(table) = m_fuzzyInMap ? 1 : 0;
  // The block is marked inited only once complete; the old block is then destroyed and replaced
  // while memLock is still held.
  block.SetInited(memLock, 1);
  m_block.Destroy();
  m_block.Swap(memLock, block);
  std::memcpy(m_blockName, name, sizeof(m_blockName));
  m_generation = NextGeneration();
  return true;
}

bool t_keyMap::LoadThenSave(t_error& err) {
  // Nothing is saved when the version check fails.
  if (!CheckVersion(err, false)) return err << u"保存键音映射数据失败";
  return t_keyMapSaver::Save(err, this);
}

bool t_keyMap::SaveTo(t_error& err, const t_lockerMemSharable& lock, std::vector<uint8_t>& copy) const {
  if (!lock.IsValid()) return err << u"未加内存锁";
  if (!IsInited(lock)) return err << u"共享内存尚未初始化";
  const uint8_t* table = GetBasePtr(lock);
  if (table == nullptr) return err << u"读取共享内存数据失败";
  // Only the header, keys and readings are copied, with the readings' hit counts; the counters
  // after TableSize stay out.
  const uint32_t length = TableSize(table);
  // The table must end inside the block, since the tail follows it.
  if (length >= m_block.GetSize()) return err << u"共享内存大小计算失败";
  copy.assign(table, table + length);
  return true;
}

bool t_keyMap::Save(t_error&, t_mutex::t_locker&, t_path&) {
  // The table lives in a block private to each process, so there is no
  // other process's table to attach to and save from: the statistics are
  // written by LoadThenSave of the process that holds the table.
  return true;
}

bool t_keyMap::Merge(t_error& err, t_mutex::t_locker& locker, t_path& local, t_path& other, t_path& out) {
  return t_keyMapSaver::Merge(err, locker, local, other, out);
}

void t_keyMap::DumpMem(const t_lockerMemSharable& lock, const char16_t* filter) const {
  if (!IsInited(lock)) {
    std::printf("keymap尚未成功加载");
    return;
  }
  const uint8_t* table = GetBasePtr(lock);
  const t_key* keys = Keys(table);
  const t_py* pys = Pys(table);
  // A null or empty filter prints every key; otherwise the key text must equal the filter.
  const std::u16string_view wanted = filter != nullptr ? filter : u"";
  int keyCount = 0, pyCount = 0;
  for (int k = 0; k < Header(table)->keyCount; ++k) {
    const std::u16string_view text(keys[k].text, static_cast<size_t>(keys[k].Length()));
    if (!wanted.empty() && text != wanted) continue;
    ++keyCount;
    std::printf("key : %s\r\n", Narrow(keys[k].text, keys[k].Length()).c_str());
    for (int i = 0; i < keys[k].pyCount; ++i) {
      const t_py& py = pys[keys[k].firstPy + i];
      const t_pySpellings* spellings = GetSpellings();
      const char16_t* spelling = spellings != nullptr ? spellings->GetSpelling(py.id) : nullptr;
      // The spelling is narrowed to at most 8 units.
      std::printf("\t%s, %s ", Narrow(spelling ? spelling : u"", 8).c_str(), py.fuzzy ? "fuzzy" : "noFuzzy");
      // Gray is shown only for fuzzy readings.
      if (py.fuzzy) std::printf("%s ", py.gray ? "Gray" : "noGray");
      std::printf(" %s ", py.cover ? "cover" : "noCover");
      static const std::pair<int32_t, const char*> c_flags[] = {{e_ruleCorrect, "correct "},
                                                                {e_ruleQP, "qp "},
                                                                {e_ruleQPJP, "qp_jp "},
                                                                {e_ruleSP, "sp "},
                                                                {e_ruleSPJP, "sp_jp "}};
      for (const auto& [flag, label] : c_flags) {
        if (py.flags & flag) std::printf("%s", label);
      }
      std::printf(" %d\r\n", py.hit);
      ++pyCount;
    }
  }
  std::printf("\n %d key, %d py printed!\r\n", keyCount, pyCount);
}
