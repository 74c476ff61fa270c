/*
 * Carries out the record operations on one usage image. Add keeps the time records sorted by time
 * and the content records sorted by content, searching both areas by binary search through the two
 * comparers. GetLastUsed walks the time records from the newest end. Time records carry the string
 * offsets, while content records carry use counts and point at the same content string.
 */
#include "auxdict/t_qiudDictOperator.h"

#include <cstring>
#include <utility>

#include "base/lstring.h"
#include "base/n_dictAlgorithm.h"
#include "base/t_strStore.h"

int t_qiudContentComparer::Compare(const unsigned char* content, const t_qiudItem& record) const {
  // The record's content is read as an lstring at its offset in the store.
  return n_lstring::Compare(content, m_store + record.m_content);
}

bool t_qiudDictOperator::Add(t_error& err, int32_t type, int32_t value, const unsigned char* text1,
                             const unsigned char* text2, const unsigned char* content, int32_t time) {
  // A full table refuses the use before anything changes.
  if (m_h.IsFull()) return err << u"添加快捷输入使用记录失败：空间已满";
  t_qiudTimeIndex* times = m_h.Times();
  t_qiudItem* items = m_h.Items();
  const int n = m_h.m_count;
  int pos = 0;
  // A use in a second already on record is dropped and reported as success.
  if (n_dictAlgorithm::BinFindPos(times, 0, n - 1, time, t_qiudTimeComparer{}, pos)) return t_error::SUCCEED();
  if (content == nullptr || n_lstring::GetLen(content) == 0) return err << u"错误的快捷输入内容，记录失败";

  t_qiudTimeIndex record{time, type, value, -1, -1, -1};
  int timesInUse = n;
  const t_qiudContentComparer byContent{m_h.Store()};
  // The search either finds the content or leaves pos at the place where it would be inserted.
  if (n_dictAlgorithm::BinFindPos(items, 0, n - 1, content, byContent, pos)) {
    t_qiudItem& item = items[pos];
    const int32_t oldTime = item.m_time;
    ++item.m_uses;
    item.m_time = time;
    int old = 0;
    if (!n_dictAlgorithm::BinFindPos(times, 0, n - 1, oldTime, t_qiudTimeComparer{}, old))
      return err << u"用户的快捷输入使用时间数据错误";
    record.m_text1 = times[old].m_text1;
    record.m_text2 = times[old].m_text2;
    record.m_content = times[old].m_content;
    // The old time record is removed and its strings reused, so a content used again takes no new
    // string space. For times 100, 200 and 300, with the content last used at 200 and now at 400,
    // the times become 100, 300 and then 100, 300, 400.
    std::memmove(times + old, times + old + 1, sizeof(t_qiudTimeIndex) * static_cast<size_t>(n - 1 - old));
    --timesInUse;
  } else {
    t_strStore store(m_h.Store(), m_h.m_strUsed, m_h.m_strCapa);
    for (auto [text, offset] : {std::pair{text1, &record.m_text1}, std::pair{text2, &record.m_text2},
                                std::pair{content, &record.m_content}}) {
      if (text == nullptr) continue;
      *offset = store.GetOffsetEmpty();
      if (!store.AppendLstr(text)) return err << u"记录快捷输入用户数据时字符串空间不足";
    }
    // The new content record goes in at pos, keeping contents sorted.
    std::memmove(items + pos + 1, items + pos, sizeof(t_qiudItem) * static_cast<size_t>(n - pos));
    items[pos] = t_qiudItem{1, time, record.m_content};
    ++m_h.m_count;
  }
  int at = 0;
  // Searches only the time records still in use. at is where the new time goes, which is the end
  // when time is the newest.
  n_dictAlgorithm::BinFindPos(times, 0, timesInUse - 1, time, t_qiudTimeComparer{}, at);
  std::memmove(times + at + 1, times + at, sizeof(t_qiudTimeIndex) * static_cast<size_t>(timesInUse - at));
  times[at] = record;
  m_h.m_changed = 1;
  return t_error::SUCCEED();
}

const unsigned char* t_qiudDictOperator::CopyText(t_heap& heap, int32_t offset) const {
  // A negative offset marks an absent text.
  if (offset < 0) return nullptr;
  const unsigned char* text = m_h.Store() + offset;
  return heap.LStrDup(text);
}

bool t_qiudDictOperator::GetLastUsed(t_error& err, t_heap& heap, bool onlyArt, t_quickInputEntry**& out, int max,
                                     int& count) const {
  count = 0;
  out =
      max > 0
          ? static_cast<t_quickInputEntry**>(heap.Malloc(sizeof(t_quickInputEntry*) * static_cast<unsigned long>(max)))
          : nullptr;
  // A max of zero or less gives no array and is reported as an allocation failure.
  if (out == nullptr) return err << u"查询最近使用的快捷输入失败：内存分配失败";
  // Walks back from the newest time record and skips entries of the other kind. A failed
  // allocation or content copy ends the list early, still returning success with what was
  // gathered.
  for (int i = m_h.m_count - 1; i >= 0 && count < max; --i) {
    const t_qiudTimeIndex& t = m_h.Times()[i];
    if ((t.m_type == e_quickArt) != onlyArt) continue;
    auto* e = heap.New<t_quickInputEntry>();
    if (e == nullptr) break;
    *e = t_quickInputEntry{
        t.m_type, -1, -1, t.m_value, CopyText(heap, t.m_text1), CopyText(heap, t.m_text2), CopyText(heap, t.m_content)};
    if (e->m_content == nullptr) break;
    out[count++] = e;
  }
  return t_error::SUCCEED();
}
