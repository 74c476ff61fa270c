// jx_dictbuild: builds system tables from their text sources, for the data
// pipeline.
//   jx_dictbuild pyhz SYLLABLES READINGS UNIGRAM BIGRAM OUT_PY OUT_HZ
//   jx_dictbuild annex PY_TABLE HZ_TABLE STROKES SPLITS CODE_LETTERS OUT LOG
// (annex reads the built pinyin and hanzi tables for the readings of
// components.)
// Exit status 0 when every output was written, 1 when a build failed, 2 for
// wrong arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/t_file.h"
#include "dict/t_bhBshBinMaker.h"
#include "dict/t_pyHzBinMaker.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "jx_sharedOutput.h"

namespace {

int Usage() {
  std::fputs(
      "usage: jx_dictbuild pyhz SYLLABLES READINGS UNIGRAM BIGRAM OUT_PY OUT_HZ\n"
      "       jx_dictbuild annex PY_TABLE HZ_TABLE STROKES SPLITS CODE_LETTERS OUT LOG\n",
      stderr);
  return 2;
}

// Loads the pinyin and hanzi tables into memory kept for the whole run.
bool AttachTables(const std::u16string& py, const std::u16string& hz) {
  static t_fileBufRead pyFile;
  static t_fileBufRead hzFile;
  t_error err;
  return pyFile.Open(err, py.c_str()) &&
         t_sysCopusPy::Instance().AttachMemory(err, pyFile.GetBuffer(), pyFile.GetFileSize(), py.c_str()) &&
         hzFile.Open(err, hz.c_str()) &&
         t_sysCopusHz::Instance().AttachMemory(err, hzFile.GetBuffer(), hzFile.GetFileSize(), hz.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::vector<std::u16string> args;
  for (int i = 2; i < argc; ++i) args.push_back(ZVFromUtf8(argv[i]));
  if (std::strcmp(argv[1], "pyhz") == 0 && args.size() == 6) {
    t_pyHzBinMaker maker;
    if (maker.makeBins(args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(), args[4].c_str(),
                       args[5].c_str()))
      return ShareWithEveryUser("jx_dictbuild", {argv[6], argv[7]}) ? 0 : 1;
    std::fputs("jx_dictbuild: building the pinyin and hanzi tables failed\n", stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "annex") == 0 && args.size() == 7) {
    if (!AttachTables(args[0], args[1])) {
      std::fputs("jx_dictbuild: the pinyin or hanzi table does not load\n", stderr);
      return 1;
    }
    t_bhBshBinMaker maker;
    if (maker.makeBin(args[2].c_str(), args[3].c_str(), args[4].c_str(), args[5].c_str(), args[6].c_str()))
      return ShareWithEveryUser("jx_dictbuild", {argv[7]}) ? 0 : 1;
    std::fputs("jx_dictbuild: building the stroke and component table failed\n", stderr);
    return 1;
  }
  return Usage();
}
