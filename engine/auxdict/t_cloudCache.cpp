/*
 * Keeps cloud results in one named shared block holding two fixed-length key-value tables, the
 * short one at the start and the long one right after it. Init either lays out both tables in a
 * new block or attaches to a block another process laid out. Add puts each entry into one table by
 * key and value length, and Get tries the short table, then the long.
 */
#include "auxdict/t_cloudCache.h"

#include <cstring>

#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"
#include "base/t_versionReg.h"

namespace {
constexpr const char16_t* c_cloudBlockBase = n_crossProcessNames::c_cloudCacheBlock;
}  // namespace

t_cloudCache* cloudCacheSingleton() { return &t_singleton<t_cloudCache>::Get(); }

bool t_cloudCache::Init(t_error& err, t_lockerMemSharable& lock) {
  if (IsInited()) return t_error::SUCCEED();
  // The block holds both tables' content sizes added together, with the long table starting
  // shortSize bytes in.
  const unsigned shortSize =
      t_keyValueCacheFixedLen::GetTotalContentSize(c_shortKey, c_shortValue, c_shortCount, c_hashMask);
  const unsigned longSize =
      t_keyValueCacheFixedLen::GetTotalContentSize(c_longKey, c_longValue, c_longCount, c_hashMask);
  char16_t name[t_versionReg::c_nameUnits];
  if (t_versionReg::t_interface::MakeFilemapName(name, t_versionReg::c_nameUnits, c_cloudBlockBase, 0) < 0 ||
      !m_block.CreateMem(err, lock, name, shortSize + longSize, false))
    return err << u"初始化云计算Cache失败";
  if (m_block.GetSize() < shortSize + longSize) return err << u"已存在的云缓存共享内存过小";
  auto* base = static_cast<unsigned char*>(m_block.GetBasePtr(lock));
  if (!m_block.IsInited(lock)) {
    if (!m_short.InitMem(base, shortSize, c_shortKey, c_shortValue, c_shortCount, c_hashMask))
      return err << u"初始化云计算短缓存失败";
    if (!m_long.InitMem(base + shortSize, longSize, c_longKey, c_longValue, c_longCount, c_hashMask))
      return err << u"初始化云计算长缓存失败";
    // The mark is set only after both tables are laid out, so a later process attaches to them
    // instead.
    m_block.SetInited(lock, 1);
    return t_error::SUCCEED();
  }
  // A block another process laid out: the tables check its geometry.
  if (!m_short.AttachToMem(base, shortSize)) return err << u"绑定云的短缓存失败";
  if (!m_long.AttachToMem(base + shortSize, longSize)) return err << u"绑定云的长缓存失败";
  return t_error::SUCCEED();
}

void t_cloudCache::Reset(t_lockerMemSharable&) {
  if (m_short.IsInited()) m_short.Reset();
  if (m_long.IsInited()) m_long.Reset();
}

void t_cloudCache::Add(t_lockerMemSharable&, const char* key, const unsigned char* value, int valueLen) {
  if (key == nullptr || value == nullptr || valueLen < 0 || !IsInited()) return;
  // strnlen stops at c_longKey, so a key of 62 bytes or more fails both tests and stores nothing;
  // a 40-byte key with a 10-byte value fails n < 30 and goes to the long table.
  const int n = static_cast<int>(strnlen(key, c_longKey));
  if (n < c_shortKey && valueLen < c_shortValue)
    m_short.Add(key, n, value, valueLen, -1);
  else if (n < c_longKey && valueLen < c_longValue)
    m_long.Add(key, n, value, valueLen, -1);
}

const unsigned char* t_cloudCache::Get(t_lockerMemSharable& lock, const char16_t* key, int& valueLen) {
  valueLen = 0;
  if (key == nullptr) return nullptr;
  int i = 0;
  // A key longer than c_keyUnits units is cut there; m_key has one more byte for the zero.
  for (; i < c_keyUnits && key[i] != 0; ++i) m_key[i] = static_cast<char>(key[i] & 0xFF);
  m_key[i] = 0;
  return Get(lock, m_key, valueLen);
}

const unsigned char* t_cloudCache::Get(t_lockerMemSharable&, const char* key, int& valueLen) {
  valueLen = 0;
  if (key == nullptr || !IsInited()) return nullptr;
  const int n = static_cast<int>(strnlen(key, c_keyUnits + 1));
  uint16_t hash = 0;
  // HashGet fills hash, and the long table is then searched with that same hash; both tables were
  // made with c_hashMask.
  const unsigned char* v = m_short.HashGet(key, n, valueLen, hash);
  if (v == nullptr) v = m_long.GetByGivenHash(key, n, valueLen, hash);
  return v;
}
