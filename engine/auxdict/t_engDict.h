// The English completion dictionary: English words offered while pinyin or
// English is typed, learnt from committed English words. Its process-wide
// instance is made on first use and never destroyed; the engine's thread calls
// it.
#pragma once

#include "auxdict/t_strDict.h"

class t_engDict : public t_strDict {
 public:
  // The name of the user's file in the user folder.
  static constexpr const char16_t* c_userFileName = u"ruzu_eng.bin";

  // The instance, made and loaded on the first call.
  static t_strDict* Instance();
  static bool Create(t_error& err);

  t_strMatcher* NewMatcher(int minLength) override;

 private:
  t_engDict();
};
