// The result of one dispatched conversion (n_convertor::Convert): the page
// of candidates and what the conversions report beside it. A plain record
// made by the caller; the entries belong to the engine until the next
// conversion.
#pragma once

#include <cstdint>

class t_candEntry;
struct t_cloudJudgeResult;
struct t_splitZiQueryResult;

namespace n_convertor {

struct t_convertOutput {
  static constexpr int c_entries = 10;
  t_candEntry* entries[c_entries] = {};
  int count = 0;
  uint16_t status = 0;
  t_cloudJudgeResult* verdict = nullptr;
  t_splitZiQueryResult* split = nullptr;
  t_candEntry** fuzzyTip = nullptr;  // the smart-fuzzy suggestion, when asked
  int digitResults = 0;              // what the digit converter made
};

}  // namespace n_convertor
