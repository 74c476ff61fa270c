/*
 * Rebuilds the core dictionary file from one packed source read through a single t_fileBufRead.
 * The word step runs first and the bigram step second, each filling its own buffer. Both buffers
 * then go to the output in one WriteReplacing call, word part first. Each failure returns its own
 * code, so callers can tell a missing source, a failed step and an unwritable output apart.
 */
#include "dict/SysDicUnzip.h"

#include <span>

#include "base/crt_format.h"
#include "base/t_file.h"
#include "base/t_path.h"
#include "dict/t_gramInfoMaker.h"
#include "dict/t_sysDicMaker.h"

bool mkSysDict(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out) {
  t_sysDicMaker maker;
  if (!maker.unCompressToBin(err, src, out)) return err << u"解压系统词库失败";
  return t_error::SUCCEED();
}

bool mkBigram(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out) {
  t_gramInfoMaker maker;
  if (!maker.ConvertBin(err, src, out)) return err << u"解压二元库失败";
  return t_error::SUCCEED();
}

int SysDicUnzip(const char16_t* source, const char16_t* output) {
  t_error err;
  t_fileBufRead src;
  if (source == nullptr || !src.Open(err, t_path(source))) {
    crt_wprintf(u"SysModel文件打开失败\n");
    return e_sysDicUnzipNoSource;
  }
  std::vector<unsigned char> words, bigram;
  if (!mkSysDict(err, src, words)) return e_sysDicUnzipWordsFailed;
  // The bigram step reads the same src after the word step, so the two calls must keep this order.
  if (!mkBigram(err, src, bigram)) return e_sysDicUnzipBigramFailed;
  // A null output path gets the same code as a failed write.
  if (output == nullptr ||
      !t_fileWrite::WriteReplacing(err, t_path(output),
                                   {std::span<const unsigned char>(words), std::span<const unsigned char>(bigram)})) {
    crt_wprintf(u"压缩写出文件打开失败\n");
    return e_sysDicUnzipNoOutput;
  }
  return e_sysDicUnzipOk;
}
