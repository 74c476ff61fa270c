/*
 * Streams the system-dictionary words of a bundle that carry name information. The constructor
 * seeds the stream with the first such entry of each system-dictionary arc. Advance moves a record
 * on to the next entry that has it.
 */
#include "pinyin/t_nameExtractor.h"

#include "dict/t_sysDict.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysBundle.h"

t_nameExtractor::t_nameExtractor(t_lockerMemSharable& lock, int wanted, const t_pysBundle& bundle, t_heap& heap)
    : t_wordStream(heap, wanted, bundle), m_sysDict(t_sysDict::Instance()), m_lock(lock) {
  for (t_pysArc* arc = m_bundle.m_arcs; arc != nullptr; arc = arc->m_next) {
    t_wordInPys* w = FreeRecord();
    if (w == nullptr) return;
    // Arcs from other sources, or with no named entry, are skipped.
    if (arc->m_source != kDictSourceSys || !readNamed(arc->m_id, *w)) continue;
    w->m_arc = arc;
    Offer();
  }
}

bool t_nameExtractor::readNamed(int index, t_wordInPys& w) {
  for (;; ++index) {
    if (!ReadSys(m_sysDict, index, w)) return false;
    t_nameInfo info;
    if (m_sysDict.GetNameInfo(index, info)) return true;
    // Gives up at the first entry without name data whose m_more is clear.
    if (!w.m_more) return false;
  }
}
