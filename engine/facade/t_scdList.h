// One installed cell dictionary as the entrance lists it: every field as
// text. A plain record filled by n_convertor::GetScdList; the caller owns it.
#pragma once

#include "base/t_str.h"

struct t_scdList {
  t_str id;
  t_str name;
  t_str type;
  t_str itemCount;
  t_str enumeration;
};
