/*
 * Thin entry points to the offline table builders: each makes a builder on the stack, passes the
 * source and output paths straight through, and returns the builder's success flag.
 */
#include "facade/tools/n_makeBinary.h"

#include "dict/t_bhBshBinMaker.h"
#include "dict/t_pyHzBinMaker.h"

namespace n_convertor {

bool BhBsh_MakeBinary(const char16_t* strokeFile, const char16_t* splitFile, const char16_t* codeLetterFile,
                      const char16_t* outputFile, const char16_t* logFile) {
  t_bhBshBinMaker maker;
  // The result is saved first so that clear() runs on failure as well as success before it is
  // returned.
  const bool ok = maker.makeBin(strokeFile, splitFile, codeLetterFile, outputFile, logFile);
  maker.clear();
  return ok;
}

bool PyHz_MakeBinary(const char16_t* pyList, const char16_t* hzList, const char16_t* ugmList, const char16_t* bgmList,
                     const char16_t* pyOut, const char16_t* hzOut) {
  t_pyHzBinMaker maker;
  return maker.makeBins(pyList, hzList, ugmList, bgmList, pyOut, hzOut);
}

}  // namespace n_convertor
