// Reads a counter log ("character,pinyin id,key=count" lines and the like)
// back from the current engine user's folder, one valid record at a time,
// for merging the counts kept in memory into it. Malformed lines are
// skipped. One loader per merge, on the calling thread.
#pragma once

#include <string>

#include "base/t_error.h"
#include "base/t_fileText.h"
#include "base/t_path.h"

class t_counterLogLoader {
 public:
  // What one line is read into: DataSegNumber fields separated by "," and
  // "=", then the count.
  class i_data {
   public:
    virtual ~i_data() = default;
    virtual int DataSegNumber() const = 0;
    // Takes field `index` of the record; false when it is not valid.
    virtual bool ParseSeg(const char16_t* text, int index) = 0;
    virtual void SetCount(int count) = 0;
  };

  // Opens the file of that name in the current user's folder (by its
  // byte-order mark, else as GBK). A missing or empty file reads as empty;
  // false when the folder is unknown or the file cannot be read.
  bool Load(t_error& err, const char16_t* fileName);
  // Reads the next valid record; false at the end of the file.
  bool GetNext(i_data& item);
  const t_path& GetFilePath() const { return m_path; }

 private:
  bool ParseLine(char16_t* line, i_data& item) const;

  t_path m_path;
  t_fileTextRead m_reader;
  bool m_empty = true;
};
