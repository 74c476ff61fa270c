/*
 * Orders, parses and prints t_keyToHzPy records in the counter log's line form. Compare's order is
 * the one order that both the logger's table and the file share, so a merge can walk the two in a
 * single pass.
 */
#include "facade/t_keyToHzPy.h"

#include "base/crt.h"

int t_keyToHzPy::Compare(const t_keyToHzPy& other) const {
  if (hz != other.hz) return hz < other.hz ? -1 : 1;
  if (pyId != other.pyId) return pyId < other.pyId ? -1 : 1;
  // The result of s_strcmp16 is folded to -1, 0 or 1, like the two comparisons above it.
  const int keys = s_strcmp16(key, other.key);
  return keys < 0 ? -1 : (keys > 0 ? 1 : 0);
}

bool t_keyToHzPy::ParseSeg(const char16_t* text, int index) {
  const size_t len = crt_wcslen(text);
  switch (index) {
    case 0:
      if (len != 1) return false;
      hz = text[0];
      return true;
    case 1: {
      if (len == 0) return false;
      int value = 0;
      for (size_t i = 0; i < len; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        value = value * 10 + (text[i] - u'0');
        // Checking after each digit stops the loop before the value can grow large: for "4400",
        // the check fails at 440.
        if (value > c_maxPyId) return false;
      }
      // Zero must be written as a single digit, so "00" parses to 0 with length 2 and is refused,
      // while "0" passes.
      if (value == 0 && len != 1) return false;
      pyId = static_cast<int16_t>(value);
      return true;
    }
    case 2:
      if (len == 0 || len > c_keyUnits) return false;
      crt_wcscpy_s(key, c_keyUnits + 1, text);
      return true;
    default:
      return false;
  }
}

void t_keyToHzPy::WriteToTxtFile(t_fileTextWrite& writer, int count) const {
  // Prints the same comma-and-equals form that t_counterLogLoader splits and hands back to
  // ParseSeg field by field.
  writer.Printf(u"%c,%d,%s=%d", hz, static_cast<int>(pyId), key, count);
  writer.NewLine();
}
