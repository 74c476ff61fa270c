// Joins two user string files into a third: every text once, in letter
// order, keeping the later last use (and then the greater use count). Works
// on files only, outside the shared blocks; one thread.
#pragma once

#include <memory>

#include "auxdict/t_udInputFile.h"
#include "base/t_path.h"

class t_strDictMerger {
 public:
  bool Merge(const t_path& target, const t_path& first, const t_path& second);
  bool Merge(const t_path& target, t_udInputFile* first, t_udInputFile* second);
  void ClearData();

 private:
  std::unique_ptr<t_udInputFile> m_first;
  std::unique_ptr<t_udInputFile> m_second;
};
