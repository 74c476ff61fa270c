// One request of the conversion dispatch (n_convertor::Convert): the
// composition and page, and what each kind of conversion reads. A plain
// record made by the caller for one call.
#pragma once

#include "facade/t_candLast.h"

class i_candidateFilter;
struct t_cloudParams;

namespace n_convertor {

struct t_convertInput {
  const char16_t* comp = nullptr;
  int first = 0;     // candidates before the wanted page
  int capacity = 0;  // size of the output array
  int intArg = -1;   // pinyin: the length to convert; string kinds: not used
  const char16_t* second = nullptr;
  unsigned stringFlags = 0;
  bool withPhrases = false;
  const char16_t* codes = nullptr;  // stroke letters or digit string
  bool flag = false;                // pinyin, strokes, digits: full conversion
  t_cloudParams* cloud = nullptr;
  i_candidateFilter* filter = nullptr;
  int matchOffset = 0;
  t_candLast last;
};

}  // namespace n_convertor
