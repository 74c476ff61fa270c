/*
 * Learns committed text: words with pinyin go to the user dictionary, Latin-letter words to the
 * English fill or English input dictionary, and other strings to the mail and URL fill. The
 * immediate routines add at once. The delayed ones only store the text in the shared learn record
 * g_lastWord; a later submit or commit adds it, and InputDelete within 5 seconds drops it.
 * Recording a word also counts its repeats, which fix-first pinning reads. The rest checks and
 * adds user words from apostrophe-separated pinyin or from every reading of each character, and
 * keeps the submitted-input history.
 */
#include "facade/n_convertorLearn.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "auxdict/strClassify.h"
#include "auxdict/t_engDict.h"
#include "auxdict/t_engInputDict.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "facade/n_convertorEntry.h"
#include "facade/n_convertorUserData.h"
#include "facade/n_convertorUsrDict.h"
#include "facade/t_submittedUsrWord.h"
#include "facade/t_unSubmittedUsrWord.h"
#include "pinyin/t_usrInputCache.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

// Room for a word lstring: a 2-byte length plus 255 units of 2 bytes is exactly 512, the cap
// WordLstr enforces.
constexpr int c_wordLstrBytes = 512;
// How long after the pending time InputDelete may still cancel a delayed learn.
constexpr int64_t c_cancelMs = 5000;
constexpr int c_maxPyId = 440;

int64_t Now() {
  int64_t now = 0;
  ZVQueryPerformanceCounter(&now);
  return now;
}

int LearnLength(const char16_t* text) {
  return text == nullptr ? 0 : static_cast<int>(std::char_traits<char16_t>::length(text));
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Only A-Z and a-z; the empty word counts as such.
bool IsLatinWord(const char16_t* word) {
  for (; word != nullptr && *word != 0; ++word) {
    if (!IsLetter(*word)) return false;
  }
  return true;
}

int PysLen(const unsigned char* pys) { return pys == nullptr ? 0 : n_lstring::GetLen(pys); }

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  // Case folding is ASCII-only. Strings are equal only when both end together, so "Ab" matches
  // "aB" but "ab" does not match "abc".
  return *a == *b;
}

// The word as an lstring in out (c_wordLstrBytes); false for more than 255 units.
bool WordLstr(unsigned char* out, const char16_t* word) {
  const int units = LearnLength(word);
  return units <= 255 && n_lstring::Make(out, c_wordLstrBytes, word, units);
}

// Puts the word into the learn record, counting a repeat of the same word
// and pinyin. Words or pinyin that do not fit are not recorded.
bool RecordWord(const char16_t* word, const unsigned char* pys, uint32_t dictName) {
  const int units = LearnLength(word);
  const int pysBytes = PysLen(pys) + 2;
  // pysBytes includes the 2-byte prefix, so two ids need 6 bytes; a null pys counts as 2.
  if (units > t_unSubmittedUsrWord::c_wordUnits || pysBytes > t_unSubmittedUsrWord::c_pysBytes) return false;
  const int64_t now = Now();
  t_unSubmittedUsrWord& rec = g_lastWord;
  bool same = EqualNoCase(rec.m_word, word != nullptr ? word : u"");
  // A Latin word against a record without pinyin matches by letters alone. Otherwise the pinyin
  // must match too, and a null pys compares only the length.
  if (same && !(IsLatinWord(word) && rec.PysLen() == 0)) {
    same = rec.PysLen() + 2 == pysBytes && (pys == nullptr || std::memcmp(rec.m_pys, pys, pysBytes) == 0);
  }
  if (same) {
    rec.AddLearnTickle(now);
  } else {
    // A different word zeroes the repeat count, and the tickle below then starts its times afresh.
    rec.m_repeat = 0;
  }
  // The prefix is cleared first so that a null pys leaves the record without pinyin.
  std::memset(rec.m_pys, 0, 2);
  if (pys != nullptr) std::memcpy(rec.m_pys, pys, pysBytes);
  std::memcpy(rec.m_word, word != nullptr ? word : u"", 2 * units);
  rec.m_word[units] = 0;
  rec.m_dictName = dictName;
  rec.m_pendingTime = now;
  if (rec.m_repeat == 0) rec.AddLearnTickle(now);
  return true;
}

// A string without pinyin, pending with the current time_t beside it.
void RecordString(const char16_t* text, uint32_t dictName) {
  // There is no size check here: each caller refuses text of c_wordUnits or more units first.
  const int units = LearnLength(text);
  t_unSubmittedUsrWord& rec = g_lastWord;
  std::memcpy(rec.m_word, text, 2 * units);
  rec.m_word[units] = 0;
  rec.m_pendingTime = Now();
  rec.m_pys[0] = rec.m_pys[1] = 0;
  // This time_t is what the English dictionaries later receive as the string's time.
  rec.SetStringTime(static_cast<int32_t>(time(nullptr)));
  rec.m_dictName = dictName;
}

}  // namespace

// Whether a committed word with pinyin is to be learned by the settings.
static bool judgeWordLearn(const t_env& env, const char16_t* word, const unsigned char* pys) {
  // Without pinyin there is no word learning. With frequency learning every word counts; otherwise
  // only a new word does, and only when new-word learning is on.
  if (PysLen(pys) == 0) return false;
  if (env.GetValueBool(BOOL_LearnFreq)) return true;
  if (!env.GetValueBool(BOOL_LearnNewWord)) return false;
  unsigned char lstr[c_wordLstrBytes];
  if (!WordLstr(lstr, word)) return false;
  int index = -1;
  int textOffset = 0;
  int gramId = 0;
  const t_sysDict& sys = t_sysDict::Instance();
  // A system word whose attribute lacks bit value 4 is not learned; with it set, the word may
  // still be learned.
  if (sys.IsAttached() && sys.FindPysWord(pys, lstr, index, textOffset, gramId) && (sys.GetAttr(index) & 4) == 0)
    return false;
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  bool exists = false;
  int32_t id = 0;
  // A failed lookup also counts as not learnable.
  if (!t_usrDict::GetInstance()->WordExists(lock, pys, lstr, exists, id) || exists) return false;
  // The extension (cell) dictionary is not part of this engine yet, so no
  // word is found there.
  return true;
}

// The parts of text between separators, as new strings in out.
static bool Split(char16_t separator, const char16_t* text, std::vector<std::u16string>& out) {
  std::u16string part;
  for (; text != nullptr && *text != 0; ++text) {
    if (*text == separator) {
      out.push_back(part);
      part.clear();
    } else {
      part.push_back(*text);
    }
  }
  // Empty parts between separators are kept but a trailing one is dropped: "a''b" gives "a", "",
  // "b", while "a'" gives only "a".
  if (!part.empty()) out.push_back(part);
  return true;
}

namespace n_convertor {

void LearnStringFillDelay_prepare(const t_env& env, const char16_t* text) {
  // Any pending text is dropped first. With mail and URL fill off, or with text of c_wordUnits
  // units or more, nothing stays pending.
  g_lastWord.ClearPending();
  if (!env.GetValueBool(BOOL_MailUrlFill) || LearnLength(text) >= t_unSubmittedUsrWord::c_wordUnits) return;
  RecordString(text, g_lastWord.m_dictName);
}

void LearnWordDelay_Prepare(const t_env& env, const char16_t* word, const unsigned char* pys, uint32_t dictName) {
  if (IsLatinWord(word)) {
    // RecordWord counts the repeat, then the string record wipes the pinyin, so the later submit
    // takes the English-fill path.
    RecordWord(word, pys, dictName);
    LearnStringFillDelay_prepare(env, word != nullptr ? word : u"");
    return;
  }
  // An earlier pending entry is submitted before this word replaces it; its errors are dropped.
  if (g_lastWord.IsPending()) {
    t_error err;
    LearnWordDelay_Submit(err, env);
  }
  if (PysLen(pys) > 0) {
    g_lastWord.ClearPending();
    // Only a word that judgeWordLearn accepts is recorded for the later submit.
    if (judgeWordLearn(env, word, pys)) RecordWord(word, pys, dictName);
    return;
  }
  LearnStringFillDelay_prepare(env, word);
}

bool LearnWordDelay_Submit(t_error& err, const t_env& env) {
  if (!g_lastWord.IsPending()) return t_error::SUCCEED();
  g_lastWord.ClearPending();
  // Pinyin picks the user dictionary with the low 16 bits of the name. Otherwise, Latin letters
  // pick English fill and anything else picks URL fill at the current time.
  if (g_lastWord.PysLen() > 0) {
    return UsrDict_Add(err, g_lastWord.m_pys, g_lastWord.m_word, static_cast<uint16_t>(g_lastWord.m_dictName));
  }
  if (IsLatinWord(g_lastWord.m_word)) return LearnEngFill(err, env, g_lastWord.m_word);
  return LearnUrlFill_inner(err, g_lastWord.m_word, time(nullptr));
}

void InputDelete(bool) {
  if (!g_lastWord.IsPending()) return;
  // Only a deletion within c_cancelMs of the pending time cancels; a later one leaves the entry to
  // be submitted.
  if (g_lastWord.ElapsedMs(g_lastWord.m_pendingTime, Now()) < c_cancelMs) g_lastWord.ClearPending();
}

bool LearnWord(t_error& err, const t_env& env, const char16_t* word, const unsigned char* pys, uint32_t dictName) {
  // Latin words are also recorded so that their repeats count, then learned at once.
  if (IsLatinWord(word)) {
    RecordWord(word, pys, dictName);
    return LearnEngFill(err, env, word != nullptr ? word : u"");
  }
  if (PysLen(pys) > 0) {
    if (!judgeWordLearn(env, word, pys)) return t_error::SUCCEED();
    RecordWord(word, pys, dictName);
    return UsrDict_Add(err, pys, word, static_cast<uint16_t>(dictName));
  }
  return LearnUrlFill_inner(err, word, time(nullptr));
}

bool LearnEngFill(t_error& err, const t_env& env, const char16_t* text) {
  // Text that begins with the access code also flips the debug label; the result is ignored.
  JudgeShowScriptPassword(text);
  if (!env.GetValueBool(BOOL_EngFill)) return t_error::SUCCEED();
  DeleteDelWord(text, text);
  return t_engDict::Instance()->Add(err, text, false, false, static_cast<long>(time(nullptr)));
}

bool LearnUrlFill(t_error& err, const t_env& env, const char16_t* text) {
  if (!env.GetValueBool(BOOL_MailUrlFill)) return t_error::SUCCEED();
  DeleteDelWord(text, text);
  return LearnUrlFill_inner(err, text, time(nullptr));
}

bool LearnStringFill(t_error& err, const t_env& env, const char16_t* text) {
  return IsLatinWord(text) ? LearnEngFill(err, env, text) : LearnUrlFill(err, env, text);
}

bool LearnStringFillDelay_commit(t_error& err) {
  if (!g_lastWord.IsPending()) return t_error::SUCCEED();
  g_lastWord.ClearPending();
  // A pending word with pinyin belongs to the word path and is dropped here without being learned.
  if (g_lastWord.PysLen() > 0) return t_error::SUCCEED();
  const char16_t* text = g_lastWord.m_word;
  DeleteDelWord(text, text);
  // English keeps the time stored when the string was recorded; URL fill takes the current time.
  if (IsLatinWord(text)) return t_engDict::Instance()->Add(err, text, false, false, g_lastWord.GetStringTime());
  return LearnUrlFill_inner(err, text, time(nullptr));
}

bool LearnEngInput(t_error& err, const t_env& env, const char16_t* text) {
  const bool learnFreq = env.GetValueBool(BOOL_EnglishInput_LearnFreq);
  if (!learnFreq && !env.GetValueBool(BOOL_EnglishInput_LearnNewWord)) return t_error::SUCCEED();
  DeleteDelWord(text, text);
  // The third argument is true when only new-word learning is on.
  return t_engInputDict::Instance()->Add(err, text, !learnFreq, false, static_cast<long>(time(nullptr)));
}

void LearnEngInput_delay(const t_env& env, const char16_t* text) {
  JudgeShowScriptPassword(text);
  g_lastWord.ClearPending();
  const bool learnFreq = env.GetValueBool(BOOL_EnglishInput_LearnFreq);
  if (!learnFreq && !env.GetValueBool(BOOL_EnglishInput_LearnNewWord)) return;
  if (LearnLength(text) >= t_unSubmittedUsrWord::c_wordUnits) return;
  // The low byte of the name carries the new-word-only flag, which LearnLastEngInput reads back:
  // name 0x1200 with frequency learning off becomes 0x1201.
  RecordString(text, (g_lastWord.m_dictName & ~0xFFu) | (learnFreq ? 0u : 1u));
}

bool LearnLastEngInput(t_error& err) {
  if (!g_lastWord.IsPending()) return t_error::SUCCEED();
  g_lastWord.ClearPending();
  if (g_lastWord.PysLen() > 0) return t_error::SUCCEED();
  const char16_t* text = g_lastWord.m_word;
  DeleteDelWord(text, text);
  return t_engInputDict::Instance()->Add(err, text, (g_lastWord.m_dictName & 0xFFu) != 0, false,
                                         g_lastWord.GetStringTime());
}

bool IsUsrWord(const char16_t* word, const unsigned char* pys, bool& exists) {
  // exists stays false on any failure. The result reports whether the lookup ran, not whether the
  // word exists.
  exists = false;
  unsigned char lstr[c_wordLstrBytes];
  if (word == nullptr || pys == nullptr || !WordLstr(lstr, word)) return false;
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  int32_t id = 0;
  return t_usrDict::GetInstance()->WordExists(lock, pys, lstr, exists, id);
}

bool LearnWord_FromiCloud(const char16_t* word, const char16_t* pyText) {
  std::vector<std::u16string> parts;
  Split(u'\'', pyText, parts);
  if (parts.empty() || parts.size() > 255) return false;
  // Built as an lstring with a little-endian 16-bit length and ids: "zhong'guo" gives length 4
  // followed by the two syllables' ids.
  std::vector<unsigned char> pys(2 + 2 * parts.size());
  const int bytes = static_cast<int>(2 * parts.size());
  pys[0] = static_cast<unsigned char>(bytes);
  pys[1] = static_cast<unsigned char>(bytes >> 8);
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto id = static_cast<uint16_t>(t_sysCopusPy::Instance().Id(parts[i].c_str()));
    pys[2 + 2 * i] = static_cast<unsigned char>(id);
    pys[3 + 2 * i] = static_cast<unsigned char>(id >> 8);
  }
  bool exists = false;
  if (!IsUsrWord(word, pys.data(), exists)) return false;
  if (exists) return true;
  t_error err;
  return UsrDict_Add_FromiCloud(err, pys.data(), word);
}

// Every combination of the readings of the first `length` characters, the
// first character's readings varying slowest.
static void ConvertWord2Py(int index, const char16_t* word, int length, std::vector<std::vector<int16_t>>& out) {
  // Starts from one empty combination and extends each by every reading of the next character: 2
  // readings, then 3, give 6 combinations.
  std::vector<std::vector<int16_t>> combos{{}};
  for (int i = index; i < length; ++i) {
    const int16_t* ids = nullptr;
    const int count = word[i] == 0 ? -1 : t_sysCopusHz::Instance().GetPyByHz(word[i], ids);
    // A character without readings, or a word that ends early, returns with out untouched, so the
    // caller adds nothing.
    if (count <= 0) return;
    std::vector<std::vector<int16_t>> next;
    for (const auto& combo : combos) {
      for (int r = 0; r < count; ++r) {
        // Each step stops extending at c_maxWordReadings combinations, so combinations late in the
        // order fall away.
        if (static_cast<int>(next.size()) >= c_maxWordReadings) break;
        next.push_back(combo);
        next.back().push_back(ids[r]);
      }
    }
    combos.swap(next);
  }
  out = std::move(combos);
}

void AddWord2UserDict(const char16_t* word, int length) {
  // At most 64 characters, which exactly fills the 130-byte pinyin buffer below.
  if (word == nullptr || word[0] == 0 || length < 1 || length > 64) return;
  std::vector<std::vector<int16_t>> combos;
  ConvertWord2Py(0, word, length, combos);
  t_usrDict* dict = t_usrDict::GetInstance();
  for (const auto& combo : combos) {
    unsigned char pys[2 + 2 * 64];
    n_lstring::SetLen(pys, static_cast<int>(2 * combo.size()));
    for (size_t i = 0; i < combo.size(); ++i) {
      pys[2 + 2 * i] = static_cast<unsigned char>(combo[i]);
      pys[3 + 2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(combo[i]) >> 8);
    }
    t_error err;
    // The version check and the lock are taken for each combination; a failure ends the whole add.
    if (!dict->CheckVersion(err, false)) return;
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return;
    dict->Add(err, lock, pys, word, 32);
    // A full dictionary has its cached input ids cleaned, is saved outside the lock and is
    // announced. A failed save stops the remaining combinations.
    if (dict->BeFull(lock)) {
      t_usrInputCache::Instance().CleanUsrIds(lock);
      lock.Unlock();
      if (!dict->Save(err, true)) return;
      t_versionReg::Notify(t_versionReg::vrUserDict);
    }
  }
}

bool IsLearnAbleChinese(const unsigned char* pys, const char16_t* word) {
  if (pys == nullptr || word == nullptr) return false;
  const int count = n_lstring::GetLen(pys) / 2;
  // One id per character is required, so an empty word or a length mismatch is refused.
  if (count == 0 || count != LearnLength(word)) return false;
  for (int i = 0; i < count; ++i) {
    const int16_t id = static_cast<int16_t>(pys[2 + 2 * i] | (pys[3 + 2 * i] << 8));
    if (id < 0 || id > c_maxPyId) return false;
    const int16_t eng = t_sysCopusPy::IdEng(word[i]);
    // A character whose English-letter id equals the id passes without its readings being checked.
    if (eng > 0 && eng == id) continue;
    const int16_t* ids = nullptr;
    const int readings = t_sysCopusHz::Instance().GetPyByHz(word[i], ids);
    bool found = false;
    for (int r = 0; r < readings && !found; ++r) found = ids[r] == id;
    if (!found) return false;
  }
  return true;
}

void AddLastInput(const unsigned char* pys, const char16_t* word) {
  unsigned char lstr[c_wordLstrBytes];
  if (word == nullptr || !WordLstr(lstr, word)) return;
  t_submittedUsrWord::Instance().add(pys, lstr);
}

void ClearInputHistory() { t_submittedUsrWord::Instance().clear(); }

}  // namespace n_convertor
