// t_usrInputCache: the ids of the words the user learned most recently (the
// last 74), with how often each id occurs among them, so that conversion can
// favour recent words. One process-wide instance (Instance), in memory only,
// used on the engine's thread under the global shared-memory lock its
// callers hold. System word ids are stored as they are, user word ids plus
// c_usrIdBase.
#pragma once

#include <cstdint>
#include <memory>

class t_lockerMemSharable;

class t_usrInputCache {
 public:
  static constexpr int c_slots = 75;
  // The ring keeps one slot free: it holds at most c_slots - 1 ids.
  static constexpr int c_maxEntries = c_slots - 1;
  static constexpr int32_t c_usrIdBase = 10000000;

  // Ring of ids in arrival order.
  class t_cacheQueue {
   public:
    explicit t_cacheQueue(int slots);
    bool full() const { return m_size >= m_slots - 1; }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    // False when the ring is full.
    bool push(int32_t id);
    // Removes the oldest id; false when empty.
    bool pop();
    int32_t front() const { return m_ids[m_head]; }
    void clearAll();

   private:
    std::unique_ptr<int32_t[]> m_ids;
    int m_slots;
    int m_head = 0;
    int m_tail = 0;
    int m_size = 0;
  };

  // Pairs (id, count) sorted by ascending id; grows by c_growth pairs.
  class t_arrayMap {
   public:
    static constexpr int c_growth = 50;
    struct t_pair {
      int32_t id;
      uint8_t count;
    };

    explicit t_arrayMap(int capacity);
    // True when the id is held; pos is its position or where it would go.
    bool find(int32_t id, int& pos) const;
    // The count slot of the id, inserted with count 0 when absent; null when
    // the array cannot grow for a new id.
    uint8_t* operator[](int32_t id);
    void erase(int pos);
    void clear();
    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    const t_pair& at(int pos) const { return m_pairs[pos]; }

   private:
    std::unique_ptr<t_pair[]> m_pairs;
    int m_size = 0;
    int m_capacity;
    mutable int m_lastFound = 0;
  };

  t_usrInputCache();
  t_usrInputCache(const t_usrInputCache&) = delete;
  t_usrInputCache& operator=(const t_usrInputCache&) = delete;

  static t_usrInputCache& Instance();

  // True when the id is in the cache afterwards.
  bool AddSysCache(t_lockerMemSharable& lock, int32_t id);
  bool AddUsrCache(t_lockerMemSharable& lock, int32_t id);
  bool SysInCache(int32_t id) const { return cacheCount(id) > 0; }
  bool UsrInCache(int32_t id) const { return cacheCount(id + c_usrIdBase) > 0; }
  // The count of a stored id, 0 when absent.
  int cacheCount(int32_t storedId) const;
  int size() const { return m_queue.size(); }
  const t_arrayMap& map() const { return m_map; }
  // Drops every user id; system ids keep their order. Called when a full
  // user dictionary is saved, which renumbers its words.
  void CleanUsrIds(t_lockerMemSharable& lock);
  void Clear();

 private:
  bool addCache(int32_t id);
  // Lowers the count of an id leaving the queue, dropping it at 0.
  void forget(int32_t id);

  t_cacheQueue m_queue;
  t_arrayMap m_map;
};
