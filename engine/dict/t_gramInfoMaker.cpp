/*
 * Converts the packed bigram part by opening it, then writing header, info and content in that
 * order; the first failing step stops the rest.
 */
#include "dict/t_gramInfoMaker.h"

bool t_gramInfoMaker::ConvertBin(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out) {
  return openFile(err, src) && dump(err, out);
}

bool t_gramInfoMaker::dump(t_error& err, std::vector<unsigned char>& out) const {
  return m_maker.dumpHeader(err, out) && m_maker.dumpInfo(err, out) && m_maker.dumpContent(err, out);
}
