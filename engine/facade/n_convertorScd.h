// The facade's accesses to the cell dictionaries: the installed list with
// the word counts and examples of the last build, and the build list of the
// extension dictionary that the cell-dictionary update feeds. The list is
// read on the caller's thread; the build runs on the update's thread.
#pragma once

#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "base/t_str.h"

// One installed cell dictionary as the entrance reports it.
struct t_scdList {
  t_str id;
  t_str name;
  t_str type;
  t_str count;
  t_str enumerate;
};

namespace n_convertor {

// Up to capacity records of the list, with the word count and examples
// that the build record holds for the same id; 0 when a file is unreadable.
int GetScdList(t_scdList* records, int capacity, const t_path& list, const t_path& versionList);
// Puts a cell dictionary at the head of the extension dictionary's build
// list; always succeeds.
bool ExtDict_AddSCD(t_error& err, t_heap& heap, const char16_t* path, int order);
// Builds ruzu_ext.bin at path from the build list and announces it.
bool ExtDict_Build(t_error& err, t_heap& heap, const char16_t* path, const char16_t* unused);

}  // namespace n_convertor
