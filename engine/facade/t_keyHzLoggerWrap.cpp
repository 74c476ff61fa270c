/*
 * Copies a key string into the counter logger's scratch t_keyToHzPy record and counts that record
 * in the logger's table.
 */
#include "facade/t_keyHzLoggerWrap.h"

#include "base/lstring.h"
#include "facade/t_counterLogger.h"
#include "facade/t_keyToHzPy.h"

void t_keyHzLoggerWrap::Add(const unsigned char* lstrKey, char16_t hz, int16_t pyId) {
  const int units = n_lstring::GetTcharLen(lstrKey);
  // A key longer than 7 units would overrun the 8-unit key array, so it is dropped before the
  // logger is touched.
  if (units > t_keyToHzPy::c_keyUnits) return;
  t_counterLogger<t_keyToHzPy>* logger = t_counterLogger<t_keyToHzPy>::Instance();
  t_keyToHzPy& record = logger->GetOneTempData();
  for (int i = 0; i < units; ++i) record.key[i] = n_lstring::UnitAt(lstrKey, i);
  // The terminator goes at index units, which fits because units is at most 7.
  record.key[units] = 0;
  record.hz = hz;
  record.pyId = pyId;
  logger->Add(record);
}
