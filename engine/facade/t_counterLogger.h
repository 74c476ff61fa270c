// Counts records (such as key-to-hanzi readings) in a sorted table in memory
// and merges the table into the record type's text file in the current
// engine user's folder when it fills. T supplies Compare, ParseSeg,
// DataSegNumber, WriteToTxtFile and c_fileName. One logger per process
// (Instance), reached from the conversion thread only.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/t_fileText.h"
#include "base/t_singleton.h"
#include "facade/t_counterLogLoader.h"

// One counted record, in the table and as read back from the file.
template <typename T>
class t_counterLogItem : public t_counterLogLoader::i_data {
 public:
  int DataSegNumber() const override { return T::DataSegNumber(); }
  bool ParseSeg(const char16_t* text, int index) override { return data.ParseSeg(text, index); }
  void SetCount(int value) override { count = value; }

  T data{};
  int32_t count = 0;
};

template <typename T>
class t_counterLogger {
 public:
  static constexpr int c_capacity = 4096;

  static t_counterLogger* Instance() { return &t_singleton<t_counterLogger, e_singletonLife::untilDestroy>::Get(); }

  // A record the caller may fill before passing it to Add.
  T& GetOneTempData() { return m_temp; }

  // Counts one record; a new record when the table is full first merges the
  // table into the file (dropped from memory even when the merge fails).
  void Add(const T& record) {
    int low = 0;
    int high = m_count - 1;
    while (low <= high) {
      const int mid = (low + high) / 2;
      const int cmp = record.Compare(m_items[mid].data);
      if (cmp == 0) {
        if (m_items[mid].count < INT32_MAX) ++m_items[mid].count;
        return;
      }
      if (cmp < 0) {
        high = mid - 1;
      } else {
        low = mid + 1;
      }
    }
    if (m_count == c_capacity) {
      t_error err;
      MergeToDiskData(err);
      m_count = 0;
      low = 0;
    }
    std::move_backward(m_items + low, m_items + m_count, m_items + m_count + 1);
    m_items[low].data = record;
    m_items[low].count = 1;
    ++m_count;
  }

  // Merges the table with the file's records in order, adding the counts of
  // equal records, and replaces the file. The table is left as it is.
  bool MergeToDiskData(t_error& err) {
    if (m_count == 0) return t_error::SUCCEED();
    t_counterLogLoader loader;
    if (!loader.Load(err, T::c_fileName)) return t_error::FAIL();
    t_fileTextWrite writer;
    t_counterLogItem<T> fromFile;
    bool haveFile = loader.GetNext(fromFile);
    for (int i = 0; i < m_count || haveFile;) {
      const int cmp = !haveFile ? -1 : (i == m_count ? 1 : m_items[i].data.Compare(fromFile.data));
      if (cmp < 0) {
        m_items[i].data.WriteToTxtFile(writer, m_items[i].count);
        ++i;
        continue;
      }
      int count = fromFile.count;
      if (cmp == 0) {
        count = static_cast<int>(std::min<int64_t>(int64_t{count} + m_items[i].count, INT32_MAX));
        ++i;
      }
      fromFile.data.WriteToTxtFile(writer, count);
      haveFile = loader.GetNext(fromFile);
    }
    return writer.Close(err, loader.GetFilePath(), nullptr);
  }

  int GetCount() const { return m_count; }
  const t_counterLogItem<T>& GetItem(int index) const { return m_items[index]; }

 private:
  T m_temp{};
  int32_t m_count = 0;
  t_counterLogItem<T> m_items[c_capacity];
};
