// Rebuilds ruzu_core.bin from the packed system dictionary sysmodel.bin:
// the word part becomes the word dictionary and the bigram part the model
// after it. Run synchronously by whoever finds ruzu_core.bin missing (the
// dictionary load, under its shared-memory lock) and by the data build.
#pragma once

#include <vector>

#include "base/t_error.h"

class t_fileBufRead;

enum : int {
  e_sysDicUnzipOk = 0,
  e_sysDicUnzipNoSource = 14,
  e_sysDicUnzipNoOutput = 15,
  e_sysDicUnzipWordsFailed = 0x10,
  e_sysDicUnzipBigramFailed = 0x11,
};

// The output is written whole to a side file and renamed over the target,
// so a failed rebuild leaves no output (and never a partial one).
int SysDicUnzip(const char16_t* source, const char16_t* output);

// The two steps over the same source, each appending its part to out.
bool mkSysDict(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out);
bool mkBigram(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& out);
