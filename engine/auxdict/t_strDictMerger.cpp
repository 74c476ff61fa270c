/*
 * Merges two user string files into a new one. The path form loads both inputs into members that
 * are held until ClearData or the next Merge. The pointer form walks both letter-sorted item
 * arrays in one pass, writes each text once and saves the result.
 */
#include "auxdict/t_strDictMerger.h"

#include <ctime>

#include "auxdict/t_udOutputFile.h"
#include "base/lstring.h"

bool t_strDictMerger::Merge(const t_path& target, const t_path& first, const t_path& second) {
  // Files from any earlier merge are dropped before loading; a failed load clears both again.
  ClearData();
  m_first = std::make_unique<t_udInputFile>();
  m_second = std::make_unique<t_udInputFile>();
  if (!m_first->Load(first) || !m_second->Load(second)) {
    ClearData();
    return false;
  }
  return Merge(target, m_first.get(), m_second.get());
}

bool t_strDictMerger::Merge(const t_path& target, t_udInputFile* a, t_udInputFile* b) {
  t_udOutputFile out;
  // The capacity is the sum of both inputs, an upper bound because a shared text is written only
  // once.
  out.Create(a->GetItemCount() + b->GetItemCount(), a->GetStrsSize() + b->GetStrsSize());
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Times of the second file that lie in the future are not believed.
  auto recordOfB = [&](int i) {
    t_strItem item = b->GetRecord(i);
    if (item.lastUse > now) item.lastUse = 0;
    return item;
  };
  int i = 0;
  int j = 0;
  while (i < a->GetItemCount() && j < b->GetItemCount()) {
    t_strItem x = a->GetRecord(i);
    const t_strItem y = recordOfB(j);
    const unsigned char* tx = a->GetlstrStr(x.strOffset);
    const unsigned char* ty = b->GetlstrStr(y.strOffset);
    const int r = n_lstring::CompareByLetter(tx, ty);
    if (r < 0) {
      out.Append(x, tx);
      ++i;
    } else if (r > 0) {
      out.Append(y, ty);
      ++j;
    } else {
      // An equal text keeps the first file's record. For example, x (last use 100, count 3) with y
      // (200, 5) gives (200, 5), and with y (200, 2) gives (200, 3).
      if (y.lastUse > x.lastUse) {
        x.lastUse = y.lastUse;
        if (y.useCount > x.useCount) x.useCount = y.useCount;
      }
      out.Append(x, tx);
      ++i;
      ++j;
    }
  }
  for (; i < a->GetItemCount(); ++i) out.Append(a->GetRecord(i), a->GetlstrStr(a->GetRecord(i).strOffset));
  for (; j < b->GetItemCount(); ++j) {
    const t_strItem y = recordOfB(j);
    out.Append(y, b->GetlstrStr(y.strOffset));
  }
  return out.Save(target);
}

void t_strDictMerger::ClearData() {
  m_first.reset();
  m_second.reset();
}
