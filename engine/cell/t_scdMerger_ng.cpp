/*
 * Merges the word streams of several dictionaries by scanning for the smallest current record on
 * each step. Attach builds one parser per reader and keeps them indexed by source number, whether
 * or not they attached. Merge first reads one record from each active source, then repeatedly
 * hands out the smallest and reads the next from that source. When a source's stream ends, Finish
 * checks the count it delivered and collects its deleted words into the merger's own heap.
 * Attached records are read afterwards, source by source, and a failed source's deleted words are
 * dropped when GetDelWords is called.
 */
#include "cell/t_scdMerger_ng.h"

#include "base/lstring.h"

// A negative n is treated as 0, so Attach then attaches nothing and still succeeds.
t_scdMerger_ng::t_scdMerger_ng(int n) : m_count(n > 0 ? n : 0) {}

t_scdMerger_ng::~t_scdMerger_ng() = default;

bool t_scdMerger_ng::Attach(t_error& err, t_fileBufferRead* readers, const int* priorities) {
  m_parsers.clear();
  // Every per-source vector is reset and sized m_count, failed sources included, so a second
  // Attach starts clean and each vector is indexed by the source number.
  m_failed.assign(static_cast<size_t>(m_count), false);
  m_delivered.assign(static_cast<size_t>(m_count), 0);
  m_current.assign(static_cast<size_t>(m_count), ExtDictMem_WordRaw_ng{});
  m_active.clear();
  m_wordEstimate = 0;
  m_attachedEstimate = 0;
  for (int i = 0; i < m_count; ++i) {
    auto parser = std::make_unique<t_scdParser_ng>();
    t_error local;
    // Each source gets its own error object, so one bad file adds nothing to err. A null readers
    // array fails every source, and a null priorities array gives every source priority 0.
    if (readers == nullptr || !parser->Attach(local, &readers[i], priorities != nullptr ? priorities[i] : 0)) {
      m_failed[static_cast<size_t>(i)] = true;
    } else {
      m_wordEstimate += parser->GetWordCount();
      m_attachedEstimate += parser->GetAttachedCount();
      m_active.push_back(i);
    }
    // The parser is kept even when it failed, so that m_parsers[i] stays source i.
    m_parsers.push_back(std::move(parser));
  }
  m_attachedParser = 0;
  // The call fails only when sources were given and none attached. With m_count 0 it succeeds with
  // nothing to merge.
  if (m_count > 0 && m_active.empty()) return err << u"无法加载细胞词库";
  return t_error::SUCCEED();
}

bool t_scdMerger_ng::IsFailed(int source) const {
  return source < 0 || source >= m_count || m_failed[static_cast<size_t>(source)];
}

// Erasing the slot shifts every later slot down by one, and the loops in Merge rely on this. Only
// the last count mismatch is remembered in m_mismatchId.
void t_scdMerger_ng::Finish(int slot) {
  const int i = m_active[static_cast<size_t>(slot)];
  m_active.erase(m_active.begin() + slot);
  t_scdParser_ng& parser = *m_parsers[static_cast<size_t>(i)];
  if (m_failed[static_cast<size_t>(i)]) return;
  // For example, a header that announces 10 words while the stream gave 9 marks the source failed.
  if (m_delivered[static_cast<size_t>(i)] != parser.GetWordCount()) {
    m_mismatchId = parser.GetId();
    m_failed[static_cast<size_t>(i)] = true;
    return;
  }
  const size_t before = m_delWords.size();
  for (int k = 0; k < parser.GetDelWordCount(); ++k) {
    ExtDictMem_DelWord_ng word{};
    if (!parser.GetNextDelWord(m_heap, word)) {
      // The deleted words already collected from this source are rolled back, so a partial list
      // never reaches GetDelWords.
      m_delWords.resize(before);
      m_failed[static_cast<size_t>(i)] = true;
      return;
    }
    m_delWords.push_back({word, i});
  }
}

bool t_scdMerger_ng::Advance(t_heap& heap, int slot) {
  const int i = m_active[static_cast<size_t>(slot)];
  ExtDictMem_WordRaw_ng& cur = m_current[static_cast<size_t>(i)];
  const int r = m_parsers[static_cast<size_t>(i)]->GetNextMinWord(heap, cur);
  // GetNextMinWord returns 1 for a record, 0 for a normal end and -1 for a failure. Only -1 marks
  // the source failed, but either end removes the slot.
  if (r == 1) {
    cur.source = i;
    ++m_delivered[static_cast<size_t>(i)];
    return true;
  }
  // The current record is cleared so that no entry keeps pointers from an ended stream.
  cur = ExtDictMem_WordRaw_ng{};
  if (r != 0) m_failed[static_cast<size_t>(i)] = true;
  Finish(slot);
  return false;
}

// m_active is filled in source order and erasing keeps that order. Because only a strictly greater
// c moves best, ties keep the earlier slot. If sources 0 and 2 both hold the same pinyin and word,
// c is 0 and source 0 goes out first. The caller must ensure m_active is not empty.
int t_scdMerger_ng::GetMinElement() const {
  int best = 0;
  for (size_t s = 1; s < m_active.size(); ++s) {
    const ExtDictMem_WordRaw_ng& a = m_current[static_cast<size_t>(m_active[static_cast<size_t>(best)])];
    const ExtDictMem_WordRaw_ng& b = m_current[static_cast<size_t>(m_active[s])];
    int c = n_lstring::Compare(a.pinyin, b.pinyin);
    if (c == 0) c = n_lstring::Compare(a.word, b.word);
    if (c > 0) best = static_cast<int>(s);
  }
  return best;
}

template <typename TPut>
int64_t t_scdMerger_ng::Merge(t_heap& heap, int64_t max, TPut put) {
  // The call also returns -1 once an earlier merge has drained every source.
  if (m_count == 0 || m_active.empty()) return -1;
  // The priming loop advances s only when the slot survived. Otherwise Finish has moved the next
  // slot into position s.
  for (size_t s = 0; s < m_active.size();)
    if (Advance(heap, static_cast<int>(s))) ++s;
  int64_t produced = 0;
  while (!m_active.empty() && produced < max) {
    const int slot = GetMinElement();
    put(produced++, m_current[static_cast<size_t>(m_active[static_cast<size_t>(slot)])]);
    // The return value is ignored because Advance already removed an ended slot from the set.
    Advance(heap, slot);
  }
  return produced;
}

int t_scdMerger_ng::GetAllWord(t_heap& heap, ExtDictMem_WordRaw_ng* out, int max) {
  // A null out is accepted only when max is 0 or less.
  if (out == nullptr && max > 0) return -1;
  return static_cast<int>(Merge(heap, max, [out](int64_t i, const ExtDictMem_WordRaw_ng& rec) { out[i] = rec; }));
}

int64_t t_scdMerger_ng::GetAllWord(t_heap& heap, std::vector<ExtDictMem_WordRaw_ng>& out, int64_t max) {
  return Merge(heap, max, [&out](int64_t, const ExtDictMem_WordRaw_ng& rec) { out.push_back(rec); });
}

// m_attachedParser persists between calls, so each call resumes in the source where the last one
// stopped.
bool t_scdMerger_ng::GetNextAttached(t_heap& heap, ExtDictMem_AttachedRaw_ng& out, int& source) {
  for (; m_attachedParser < m_count; ++m_attachedParser) {
    const auto i = static_cast<size_t>(m_attachedParser);
    if (m_failed[i]) continue;
    if (m_parsers[i]->GetNextAttached(heap, out)) {
      source = m_attachedParser;
      return true;
    }
    // A source that stops before its header's attached count is marked failed, which also drops
    // its deleted words.
    if (m_parsers[i]->GetAttachedDone() != m_parsers[i]->GetAttachedCount()) m_failed[i] = true;
  }
  return false;
}

std::vector<ExtDictMem_DelWord_ng> t_scdMerger_ng::GetDelWords() const {
  std::vector<ExtDictMem_DelWord_ng> out;
  // The filter is applied at call time, so a source that fails after its word stream ended loses
  // its deleted words too.
  for (const t_delWord& d : m_delWords)
    if (!m_failed[static_cast<size_t>(d.source)]) out.push_back(d.word);
  return out;
}
