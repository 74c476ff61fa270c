// The entrance's word-deletion, phrase, cell-dictionary list, address,
// association and usage-record functions: each converts its arguments,
// builds a local error carrier where one is needed and calls one facade
// operation.
#include <cstdlib>

#include "base/t_path.h"
#include "base/t_str.h"
#include "facade/n_convertorAbbr.h"
#include "facade/n_convertorAddress.h"
#include "facade/n_convertorDelete.h"
#include "facade/n_convertorLegend.h"
#include "facade/n_convertorSupport.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"

extern "C" {

void py_delete_usrword(const unsigned char* pys, const char16_t* word) {
  t_engineLock::t_hold entrance;
  n_convertor::DeleteUserWordWithnotDelDict(pys, word);
}

void py_delete_word(const char16_t* word, const unsigned char* pys) {
  t_engineLock::t_hold entrance;
  // pys is turned into a zero-terminated key, freed once AddDelWord returns; it may be null if the
  // conversion fails.
  char16_t* key = py_lstring_to_wstring(pys);
  n_convertor::AddDelWord(key, word);
  std::free(key);
}

bool py_reset_sysFreq(const unsigned char* pys, const unsigned char* word) {
  t_engineLock::t_hold entrance;
  return n_convertor::DeleteUsrWord(pys, word);
}

bool py_get_usr_words(t_usrEntry* entries, int max, int* count) {
  t_engineLock::t_hold entrance;
  int n = 0;
  const bool ok = n_convertor::GetNUsrWords(entries, max, n);
  // count is optional; when given it receives however many words GetNUsrWords reported, even on
  // failure.
  if (count != nullptr) *count = n;
  return ok;
}

const char16_t* py_get_seg_string(const t_candEntry* entry, const char16_t* input) {
  t_engineLock::t_hold entrance;
  // A null entry gives null without calling GetSegString.
  return entry != nullptr ? n_convertor::GetSegString(entry, input) : nullptr;
}

int py_read_abbr(t_abbrEntry* entries, int max, const char16_t* path) {
  t_engineLock::t_hold entrance;
  return n_convertor::ReadAbbrEntry(entries, max, t_path(path));
}

// The third argument is ignored.
bool py_write_abbr(const t_abbrEntry* entries, int count, int, const char16_t* path) {
  t_engineLock::t_hold entrance;
  return n_convertor::WriteAbbrEntry(entries, count, t_path(path));
}

int py_get_scdlist(t_scdList* records, int max, const char16_t* listPath, const char16_t* versionPath) {
  t_engineLock::t_hold entrance;
  // Either path null yields 0 records.
  if (listPath == nullptr || versionPath == nullptr) return 0;
  return n_convertor::GetScdList(records, max, t_path(listPath), t_path(versionPath));
}

bool py_add_one_address(const char16_t* text) {
  t_engineLock::t_hold entrance;
  // Each call builds its own heap for ParseAddress; the third argument is true to add the address,
  // false, in py_del_one_address, to delete it.
  t_heap heap(c_convertorHeapBlock);
  return n_convertor::ParseAddress(text, &heap, true) != 0;
}

bool py_del_one_address(const char16_t* text) {
  t_engineLock::t_hold entrance;
  t_heap heap(c_convertorHeapBlock);
  return n_convertor::ParseAddress(text, &heap, false) != 0;
}

bool py_del_all_address() {
  t_engineLock::t_hold entrance;
  return n_convertor::DelAllAddress();
}

bool py_PYSelect(const char16_t* input, std::vector<std::u16string>* out) {
  t_engineLock::t_hold entrance;
  // False for a null out as well as when PYSelect returns 0 or less.
  return out != nullptr && n_convertor::PYSelect(input, *out) > 0;
}

int py_legend_word(t_candEntry** entries, const unsigned char* pys, const unsigned char* word, int max) {
  t_engineLock::t_hold entrance;
  // LegendWord takes word before pys, the reverse of this function's parameter order.
  return n_convertor::LegendWord(entries, word, pys, max);
}

void py_addDBG_sc(int kind, const char16_t* a, const char16_t* b, const unsigned char* pys, bool c, bool d, int e,
                  int f, int g, int h, const char16_t* i) {
  t_engineLock::t_hold entrance;
  t_str pysText;
  // pys is rendered as text first so it can go into the line.
  n_convertor::MakePysToString(pysText, pys);
  t_error err;
  t_uxLogger* logger = t_uxLogger::Instance();
  // Null strings print as empty, the two bools as 1 or 0, and the line is saved and cleared at
  // once; both steps' errors are dropped.
  logger->Printf(err, u"sc:%d %s %s %s %d %d %d %d %d %d %s", kind, a != nullptr ? a : u"", b != nullptr ? b : u"",
                 pysText.sz(), c ? 1 : 0, d ? 1 : 0, e, f, g, h, i != nullptr ? i : u"");
  logger->SaveAndClear(err);
}

}  // extern "C"
