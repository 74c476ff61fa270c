/*
 * Cuts an address text into words and single-script runs by character class, and hands each chosen
 * fragment to the user dictionary's address add or delete. ParseAddress walks the text once and
 * closes a run at every class change. The Check helpers decide which fragments a closed run
 * yields. HandOn copies each fragment onto the caller's heap, counts it and forwards it.
 */
#include "facade/n_convertorAddress.h"

#include <string>

#include "dict/t_usrDict.h"
#include "facade/n_convertorUsrDict.h"
#include "facade/t_Hybrid.h"

namespace n_convertor {

namespace {

bool IsWordClass(int c) { return c == e_addrChinese || c == e_addrLatin; }

bool HandOn(const char16_t* text, t_heap* heap, int& count, const std::u16string& fragment, bool add) {
  if (text == nullptr || heap == nullptr || fragment.empty()) return false;
  const char16_t* copy = heap->SzDup(fragment.c_str());
  // The count rises before the copy is checked, so a fragment whose copy failed is still counted;
  // an empty fragment is not.
  ++count;
  if (copy == nullptr) return false;
  return add ? AddOneAddress(copy) : DelOneAddress(copy);
}

}  // namespace

// Outside what IsChinese accepts, only ASCII letters are Latin and only U+0020 is a space; digits,
// tabs and punctuation are other.
int GetCharType(char16_t unit) {
  if (t_Hybrid::IsChinese(unit)) return e_addrChinese;
  if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return e_addrLatin;
  if (unit == u' ') return e_addrSpace;
  return e_addrOther;
}

bool AddOrDelAddressWord(const char16_t* text, t_heap* heap, int& count, int first, int end, bool add) {
  if (text == nullptr || heap == nullptr || first >= end) return false;
  return HandOn(text, heap, count, std::u16string(text + first, text + end), add);
}

bool CheckAndAddPureCnOrEn(const char16_t* text, t_heap* heap, int& count, int first, int end, bool add) {
  return AddOrDelAddressWord(text, heap, count, first, end, add);
}

bool CheckAndAddCnLenEq3(const char16_t* text, t_heap* heap, int& count, int first, int end, int runClass, bool add) {
  // A run [4,7) gives [5,7), its last two units; any other length, or a Latin run, gives nothing.
  if (runClass != e_addrChinese || end - first != 3) return false;
  return AddOrDelAddressWord(text, heap, count, first + 1, end, add);
}

bool CheckAndAddMixCnAndEn(const char16_t* text, t_heap* heap, int& count, int wordStart, int end, int runStart,
                           bool add) {
  // A word of one run was already handed on whole as that run.
  if (wordStart == runStart) return false;
  return AddOrDelAddressWord(text, heap, count, wordStart, end, add);
}

bool CheckAndAddJoinSpace(const char16_t* text, t_heap* heap, int& count, int first, int end, bool a, bool b,
                          bool add) {
  if (!a || !b || text == nullptr) return false;
  std::u16string joined;
  for (int i = first; i < end; ++i) {
    const int c = GetCharType(text[i]);
    if (c == e_addrSpace) continue;
    if (c != e_addrChinese) break;
    joined.push_back(text[i]);
  }
  return HandOn(text, heap, count, joined, add);
}

int ParseAddress(const char16_t* text, t_heap* heap, bool add) {
  if (text == nullptr) return 0;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
  // Past the end the class is other, which serves as the closing sentinel.
  const auto classAt = [&](int i) { return i < length ? GetCharType(text[i]) : static_cast<int>(e_addrOther); };
  int count = 0;
  int wordStart = 0;
  int runStart = 0;
  int prev = classAt(0);
  // The loop goes one past the end, so the last run is closed like any other. For ab北京市: at 北 the
  // Latin run ab is handed on; at the end come 北京市, the whole word ab北京市 and 京市, a count of 4.
  for (int i = 0; i <= length; ++i) {
    const int now = classAt(i);
    if (now == prev) continue;
    if (!IsWordClass(prev)) {
      wordStart = runStart = i;
    } else if (IsWordClass(now)) {
      // One script's run ended inside a word.
      CheckAndAddPureCnOrEn(text, heap, count, runStart, i, add);
      CheckAndAddCnLenEq3(text, heap, count, runStart, i, prev, add);
      runStart = i;
    } else {
      CheckAndAddPureCnOrEn(text, heap, count, runStart, i, add);
      CheckAndAddMixCnAndEn(text, heap, count, wordStart, i, runStart, add);
      CheckAndAddCnLenEq3(text, heap, count, runStart, i, prev, add);
      // The unit at i is not a word unit, so the next word starts after it; a longer gap resets
      // the start when the gap ends.
      wordStart = runStart = i + 1;
    }
    prev = now;
  }
  return count;
}

bool AddOneAddress(const char16_t* word) {
  t_error err;
  return UsrDict_Add_Address_noPys(err, word);
}

bool DelOneAddress(const char16_t* word) {
  t_error err;
  return UsrDict_Del_Address_noPys(err, word);
}

bool DelAllAddress() {
  t_error err;
  return t_usrDict::GetInstance()->CleanAddress(err);
}

}  // namespace n_convertor
