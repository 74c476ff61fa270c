// The phrase dictionary of the traditional conversion: ruzu_tra.bin of the
// system data folder, mapped read-only at the first conversion and kept for
// the life of the process (a failed load is retried at the next conversion).
// One process-wide instance; the engine's thread.
#pragma once

#include "auxdict/t_traDictOperator.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"

class t_traDict {
 public:
  static t_traDict& Instance();

  t_traDict() = default;
  ~t_traDict() { m_map.Destroy(); }
  t_traDict(const t_traDict&) = delete;
  t_traDict& operator=(const t_traDict&) = delete;

  // Maps the system file unless a file is mapped already.
  bool Load(t_error& err);
  bool GetDictPath(t_error& err, t_path& out);
  bool Attach(t_error& err, const t_path& path);
  bool IsValid() const { return m_map.IsValid(); }
  int MatchPrefix(t_error& err, char16_t* out, int capacity, const char16_t* text, int length) const;
  void ShowTree() const { m_operator.ShowTree(0, 0); }

 private:
  t_fileMapping_t<t_lockerMemSharable> m_map;
  t_traDictOperator m_operator;
};
