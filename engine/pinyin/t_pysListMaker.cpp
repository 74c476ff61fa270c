/*
 * Fills the list from one start node. fillPys records the start, loader and gate, adds jianpin
 * data for a one- or two-key tail, and calls recursiveFillPys. recursiveFillPys walks network arcs
 * depth by depth and builds the walk's syllable and end-node lstrings in m_pys and m_ends. Each
 * dictionary that still matches the prefix may add an arc, and the walk descends only while some
 * dictionary may have longer entries. FillSplitZi separately looks up uncovered short walks in the
 * split-character table.
 */
#include "pinyin/t_pysListMaker.h"

#include <cstring>

#include "auxdict/t_splitZiDict.h"
#include "base/lstring.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_pyCommonFunc.h"
#include "dict/t_sysDict.h"
#include "dict/t_sysDictIterator.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_entryLoader.h"

namespace {

constexpr char16_t kPysListSeparator = u'\'';
// The weight of a jianpin arc from the system dictionary's tail data.
constexpr float kJianpinWeight = 0.01f;
// Longest syllable walk that can spell a split character.
constexpr int kSplitMaxDepth = 4;

// Walks uncovered syllable arcs from node; a walk that ends where the
// backward probability is exactly 1 is looked up in the split-character
// table, and its characters fill the free places of the result.
void FillSplitZi(const t_pyNetwork& net, int node, int depth, int16_t* ids, t_splitZiQueryResult& split) {
  const t_splitZiDict* dict = t_splitZiDict::Instance();
  if (depth >= kSplitMaxDepth || dict == nullptr) return;
  for (auto pos = net.GetHeadArcOutPos(node); *pos != nullptr; pos = net.GetNextArcOutPos(node, pos)) {
    const t_pyNetwork::t_arcPy* arc = net.GetArcOut(node, pos);
    if (arc == nullptr || arc->IsCovered()) continue;
    ids[depth] = static_cast<int16_t>(arc->GetPy());
    const int end = arc->GetNodeEnd();
    // A walk goes deeper until it reaches a node whose backward probability is exactly 1. Only
    // there is the table queried.
    if (net.GetPrBack(end) != 1.0) {
      FillSplitZi(net, end, depth + 1, ids, split);
      continue;
    }
    t_error err;
    const t_splitZiItem* item = nullptr;
    // A failed query ends this whole level of the search, not just this arc.
    if (!dict->Query(err, ids, static_cast<uint8_t>(depth + 1), item)) return;
    if (item == nullptr) continue;
    // At most two characters are kept. The first hit gives both of its entries, and a later hit
    // fills only a free second place.
    if (split.m_count == 0) {
      split.m_count = item->m_count;
      for (int i = 0; i < 2; ++i) split.m_items[i] = {item->m_entries[i].m_char, item->m_entries[i].m_reading};
    } else if (split.m_count == 1) {
      split.m_count = 2;
      split.m_items[1] = {item->m_entries[0].m_char, item->m_entries[0].m_reading};
    }
  }
}

}  // namespace

t_pysListMaker::t_pysListMaker(t_heap& heap, t_pysList& list, const t_pyNetwork& net, t_lockerMemSharable& lock,
                               const char16_t* keys)
    : m_heap(heap),
      m_list(list),
      m_net(net),
      m_lock(lock),
      m_sysDict(t_sysDict::Instance()),
      m_extDict(*t_extDict_ng::GetInstance()),
      m_usrDict(t_usrDict::GetInstance(nullptr)),
      m_keys(keys) {
  n_lstring::SetLen(m_pys, 0);
  n_lstring::SetLen(m_ends, 0);
}

void t_pysListMaker::SetSysJp(bool bEnable, bool bWide) {
  m_bSysJp = bEnable;
  m_bSysJpOnlyIf = !(bEnable && !bWide);
}

void t_pysListMaker::fillPys(int start, bool bExt, bool bUser, t_entryLoader* loader, int longWordGate,
                             t_splitZiQueryResult* split) {
  if (start < 0 || start >= m_list.GetN() || start >= m_net.CountNode()) return;
  m_loader = loader;
  m_longWordGate = longWordGate;
  t_sysDictIterator it(m_sysDict);
  m_start = start;
  // A dictionary that is not loaded matches nothing.
  m_bWalkSys = m_sysDict.IsAttached();
  // Jianpin data is tried only when enabled, when the system dictionary is attached, when keys
  // exist, and when the network marks this start as a jianpin tail.
  if (m_bSysJp && m_bWalkSys && m_keys != nullptr && m_net.IsTailJP(start)) FillSysJp(start);
  const bool user = bUser && m_usrDict != nullptr && (m_usrDict->IsValid() || m_usrDict->IsValidAboutAddress());
  // The extension mask starts as all 16 bits or none. Bit (py & 15) decides whether that
  // dictionary is asked about a syllable.
  recursiveFillPys(start, 1.0f, 0, it, bExt ? 0xFFFFu : 0u, 0, user);
  if (split != nullptr) {
    int16_t ids[kSplitMaxDepth] = {};
    FillSplitZi(m_net, start, 0, ids, *split);
  }
}

bool t_pysListMaker::FillSysJp(int start) {
  const int n = m_list.GetN();
  int k = n - start;
  if (m_keys == nullptr || k < 1 || k > 2 || !m_sysDict.IsAttached()) return false;
  char16_t a = m_keys[start];
  char16_t b = k == 2 ? m_keys[start + 1] : 0;
  // A separator in a two-key tail reduces it to one key. A leading separator moves the second key
  // into the first place.
  if (k == 2 && a == kPysListSeparator) {
    a = b;
    k = 1;
  } else if (k == 2 && b == kPysListSeparator) {
    k = 1;
  }
  const s_jpData* records = nullptr;
  const int count = m_sysDict.GetJpDatas(a, b, k, records);
  if (count <= 0 || records == nullptr) return false;
  m_list.addSysJpArc(start, n, records, count, kJianpinWeight);
  return true;
}

void t_pysListMaker::SetWalk(int depth, int py, int end) {
  const auto id = static_cast<int16_t>(py);
  const auto node = static_cast<int16_t>(end);
  // Each depth writes a two-byte syllable id and end node. Setting the length afterwards cuts off
  // deeper data left by an earlier branch.
  std::memcpy(n_lstring::GetBase(m_pys) + 2 * depth, &id, sizeof(id));
  std::memcpy(n_lstring::GetBase(m_ends) + 2 * depth, &node, sizeof(node));
  n_lstring::SetLen(m_pys, 2 * (depth + 1));
  n_lstring::SetLen(m_ends, 2 * (depth + 1));
}

void t_pysListMaker::MakeCopies(int depth, t_copies& copies) {
  if (copies.pys != nullptr) return;
  // Copies are made once and shared by all arcs of this step. E.g. depth 2 copies 2 + 6 = 8 bytes.
  const auto bytes = static_cast<unsigned long>(2 + 2 * (depth + 1));
  copies.pys = static_cast<const unsigned char*>(m_heap.DupBin(m_pys, bytes));
  copies.ends = static_cast<const unsigned char*>(m_heap.DupBin(m_ends, bytes));
}

void t_pysListMaker::recursiveFillPys(int node, float weight, int depth, t_sysDictIterator& it, uint32_t extMask,
                                      int extPos, bool user) {
  const int n = m_list.GetN();
  if (depth >= c_maxDepth) return;
  for (auto pos = m_net.GetHeadArcOutPos(node); *pos != nullptr; pos = m_net.GetNextArcOutPos(node, pos)) {
    const t_pyNetwork::t_arcPy* arc = m_net.GetArcOut(node, pos);
    const int py = arc->GetPy();
    const int e = arc->GetNodeEnd();
    // Nodes past the list's last node hold nothing it could record.
    if (e > n) continue;
    uint32_t ext = (1u << (py & 15)) & extMask;
    // The system tree is asked only when the iterator's depth equals the walk's depth and it
    // reports a child for py.
    const bool sysNext = m_bWalkSys && it.deepth() == depth && it.MayHasChild(py);
    if (!sysNext && ext == 0 && !user) continue;

    const float w = weight * arc->GetPr();
    SetWalk(depth, py, e);
    t_copies copies;
    // A first one-key step from a lowercase letter that forms an English-type syllable may still
    // continue. It adds no system, user or address arc.
    const bool letterStart = depth == 0 && e == m_start + 1 && m_keys != nullptr && m_keys[m_start] >= u'a' &&
                             m_keys[m_start] <= u'z' && t_pyCommonFunc::IsEngPyArc(py);
    const bool mayAdd = !letterStart && EndAllowed(e);

    // The extension dictionary: an entry of this run becomes an arc, and
    // the walk goes on while longer entries begin with it.
    int extNext = extPos;
    if (ext != 0) {
      unsigned short more = 0;
      const int index = m_extDict.MatchPrefix(m_lock, m_pys, more, extNext);
      // The extension dictionary's reply replaces the mask for the next step, and extNext carries
      // its position.
      ext = more;
      if (index >= 0) {
        MakeCopies(depth, copies);
        m_list.addPysArc(m_start, e, index, copies.pys, copies.ends, w, kDictSourceExt, depth + 1);
      }
    }

    bool matched = false;
    // When matched, the iterator is rolled back at the end of this arc, so the next sibling arc
    // starts from the same tree position.
    if (sysNext && it.MatchNext(py, matched) && mayAdd) {
      MakeCopies(depth, copies);
      m_list.addPysArc(m_start, e, it.word(), copies.pys, copies.ends, w, kDictSourceSys, depth + 1);
    }

    bool userNext = false;
    if (user) {
      bool addrMore = false;
      bool userMore = false;
      int index = m_usrDict->MatchPrefixAddress(m_lock, m_pys, addrMore);
      if (index >= 0 && mayAdd) {
        MakeCopies(depth, copies);
        m_list.addPysArc(m_start, e, index, copies.pys, copies.ends, w, kDictSourceAddress, depth + 1);
      }
      index = m_usrDict->MatchPrefix(m_lock, m_pys, userMore);
      if (index >= 0 && mayAdd) {
        MakeCopies(depth, copies);
        m_list.addPysArc(m_start, e, index, copies.pys, copies.ends, w, kDictSourceUsr, depth + 1);
      }
      userNext = userMore || addrMore;
    }

    // The walk descends while any source may have longer entries. At the last node it instead
    // hands over to the loader once it has at least longWordGate syllables, unless the syllable
    // count equals the end node and the syllables are pure English.
    if ((matched && it.HasChild()) || ext != 0 || userNext) {
      if (e != n) {
        recursiveFillPys(e, w, depth + 1, it, ext, extNext, userNext);
      } else if (m_loader != nullptr && depth + 1 >= m_longWordGate &&
                 (depth + 1 != e || !t_pyCommonFunc::IsPureEngPys(m_pys))) {
        // A walk that reached the end: the loader adds the longer words
        // that begin with it.
        m_loader->fillLongWord(depth + 1, it, static_cast<int>(ext), userNext, m_pys, copies.ends, e, w);
      }
    }
    if (matched) it.Rollback();
  }
}
