/*
 * Keeps the latest learned word ids in a ring and, beside it, an id-sorted count array, so a
 * lookup is a binary search rather than a walk of the ring. addCache is the only path that adds:
 * while the ring is full it drops the oldest ids, lowering their counts through forget, then
 * counts the new id and queues it. A count thus equals how often its id sits in the ring, and an
 * id at count 0 leaves the array. CleanUsrIds rebuilds the ring without ids at or above
 * c_usrIdBase.
 */
#include "pinyin/t_usrInputCache.h"

#include <cstring>
#include <new>

#include "base/t_singleton.h"

t_usrInputCache::t_cacheQueue::t_cacheQueue(int slots) : m_ids(new int32_t[slots]()), m_slots(slots) {}

bool t_usrInputCache::t_cacheQueue::push(int32_t id) {
  if (full()) return false;
  m_ids[m_tail] = id;
  // The tail wraps modulo m_slots: with 75 slots, a tail at 74 moves to 0.
  m_tail = (m_tail + 1) % m_slots;
  ++m_size;
  return true;
}

bool t_usrInputCache::t_cacheQueue::pop() {
  if (empty()) return false;
  m_head = (m_head + 1) % m_slots;
  --m_size;
  return true;
}

void t_usrInputCache::t_cacheQueue::clearAll() {
  std::memset(m_ids.get(), 0, sizeof(int32_t) * static_cast<size_t>(m_slots));
  m_head = m_tail = m_size = 0;
}

t_usrInputCache::t_arrayMap::t_arrayMap(int capacity) : m_pairs(new t_pair[capacity]()), m_capacity(capacity) {}

bool t_usrInputCache::t_arrayMap::find(int32_t id, int& pos) const {
  // A repeat lookup of the last id found skips the search; forget relies on this when it calls
  // operator[] right after find.
  if (m_lastFound < m_size && m_pairs[m_lastFound].id == id) {
    pos = m_lastFound;
    return true;
  }
  int lo = 0, hi = m_size;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (m_pairs[mid].id < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  // On a miss lo is the first position holding a larger id, the insertion point operator[] uses.
  pos = lo;
  if (lo < m_size && m_pairs[lo].id == id) {
    m_lastFound = lo;
    return true;
  }
  return false;
}

uint8_t* t_usrInputCache::t_arrayMap::operator[](int32_t id) {
  int pos = 0;
  if (find(id, pos)) return &m_pairs[pos].count;
  // A full array grows by c_growth pairs; if that allocation fails, null comes back and nothing
  // changes.
  if (m_size == m_capacity) {
    const int grown = m_capacity + c_growth;
    std::unique_ptr<t_pair[]> fresh(new (std::nothrow) t_pair[grown]());
    if (fresh == nullptr) return nullptr;
    std::memcpy(fresh.get(), m_pairs.get(), sizeof(t_pair) * static_cast<size_t>(m_size));
    m_pairs = std::move(fresh);
    m_capacity = grown;
  }
  std::memmove(&m_pairs[pos + 1], &m_pairs[pos], sizeof(t_pair) * static_cast<size_t>(m_size - pos));
  m_pairs[pos] = t_pair{id, 0};
  ++m_size;
  m_lastFound = pos;
  return &m_pairs[pos].count;
}

void t_usrInputCache::t_arrayMap::erase(int pos) {
  if (pos < 0 || pos >= m_size) return;
  std::memmove(&m_pairs[pos], &m_pairs[pos + 1], sizeof(t_pair) * static_cast<size_t>(m_size - pos - 1));
  --m_size;
  // Positions after pos shifted down, so the cached hit is reset to a position the next find
  // rechecks.
  m_lastFound = 0;
}

void t_usrInputCache::t_arrayMap::clear() {
  std::memset(static_cast<void*>(m_pairs.get()), 0, sizeof(t_pair) * static_cast<size_t>(m_capacity));
  m_size = 0;
  m_lastFound = 0;
}

t_usrInputCache::t_usrInputCache() : m_queue(c_slots), m_map(c_slots) { Clear(); }

t_usrInputCache& t_usrInputCache::Instance() {
  return t_singleton<t_usrInputCache>::Get([] { return new t_usrInputCache(); });
}

bool t_usrInputCache::AddSysCache(t_lockerMemSharable&, int32_t id) { return addCache(id); }

bool t_usrInputCache::AddUsrCache(t_lockerMemSharable&, int32_t id) { return addCache(id + c_usrIdBase); }

int t_usrInputCache::cacheCount(int32_t storedId) const {
  int pos = 0;
  return m_map.find(storedId, pos) ? m_map.at(pos).count : 0;
}

void t_usrInputCache::forget(int32_t id) {
  int pos = 0;
  if (!m_map.find(id, pos)) return;
  uint8_t* count = m_map[id];
  if (count != nullptr && --*count == 0) m_map.erase(pos);
}

bool t_usrInputCache::addCache(int32_t id) {
  while (m_queue.full()) {
    forget(m_queue.front());
    m_queue.pop();
  }
  // Counted first: an id the map has no room for never enters the queue,
  // so queue and counts stay in step.
  uint8_t* count = m_map[id];
  if (count == nullptr) return false;
  m_queue.push(id);
  ++*count;
  return true;
}

void t_usrInputCache::CleanUsrIds(t_lockerMemSharable&) {
  t_cacheQueue kept(c_slots);
  for (; !m_queue.empty(); m_queue.pop()) {
    const int32_t id = m_queue.front();
    if (id < c_usrIdBase) {
      kept.push(id);
      continue;
    }
    int pos = 0;
    // A user id leaves the counts outright, however many times it was queued.
    if (m_map.find(id, pos)) m_map.erase(pos);
  }
  // The ring is emptied and refilled from kept, so system ids keep their arrival order from a
  // fresh head.
  m_queue.clearAll();
  for (; !kept.empty(); kept.pop()) m_queue.push(kept.front());
}

void t_usrInputCache::Clear() {
  m_queue.clearAll();
  m_map.clear();
}
