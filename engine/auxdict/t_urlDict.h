// The URL and mail completion dictionary: web addresses and mail domains
// (entries that begin with an at sign complete mail addresses). Its process-
// wide instance is made on first use and never destroyed; the engine's thread
// calls it.
#pragma once

#include "auxdict/t_strDict.h"

class t_urlDict : public t_strDict {
 public:
  // The instance, made and loaded on the first call.
  static t_strDict* Instance();
  static bool Create(t_error& err);

  t_strMatcher* NewMatcher(int minLength) override;

 private:
  t_urlDict();
};
