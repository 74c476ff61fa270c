// t_CACacheFiller: fills the continuation cache for one reading of the new
// input: every system and user word under (committed word's pinyin + the
// reading) that continues the committed word leaves its remaining 1 to 4
// characters in the cache. Made on the stack of the entry loader; keeps
// nothing between calls. Engine thread, under the caller's shared-memory lock.
#pragma once

class t_lockerMemSharable;
class t_CAStringCache;
class t_sysDict;

class t_CACacheFiller {
 public:
  static constexpr int c_maxJoinedIds = 5;
  static constexpr int c_maxSysWords = 256;

  t_CACacheFiller();

  // Nothing is filled when both readings together exceed 5 ids.
  void FillCache(t_lockerMemSharable& lock, const unsigned char* prefixWord, const unsigned char* prefixPys,
                 const unsigned char* pys);
  void fillSysCache(const unsigned char* prefixWord, const unsigned char* joinedPys);
  bool fillUsrCache(t_lockerMemSharable& lock, const unsigned char* prefixWord, const unsigned char* prefixPys,
                    const unsigned char* pys);

 private:
  t_CAStringCache& m_cache;
  const t_sysDict& m_sysDict;
};
