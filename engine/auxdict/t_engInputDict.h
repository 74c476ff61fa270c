// The English input dictionary: English words learnt, deleted and offered by
// the English-input operations, apart from the completion words. Its process-
// wide instance is made on first use and never destroyed; the engine's thread
// calls it.
#pragma once

#include "auxdict/t_strDict.h"

class t_engInputDict : public t_strDict {
 public:
  // The instance, made and loaded on the first call.
  static t_strDict* Instance();
  static bool Create(t_error& err);

  t_strMatcher* NewMatcher(int minLength) override;

 private:
  t_engInputDict();
};
