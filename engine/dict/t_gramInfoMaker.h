// The bigram step of unpacking the system dictionary: reads the packed
// bigram part and appends the model. Lives for one unpacking.
#pragma once

#include <vector>

#include "base/t_error.h"
#include "dict/t_multiBigramMaker.h"

class t_fileBufRead;

class t_gramInfoMaker {
 public:
  bool ConvertBin(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out);
  bool openFile(t_error& err, t_fileBufRead& src) { return m_maker.open(err, src); }
  bool dump(t_error& err, std::vector<unsigned char>& out) const;

 private:
  t_multiBigramMaker m_maker;
};
