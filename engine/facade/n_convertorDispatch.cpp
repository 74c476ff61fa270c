/*
 * Routes a conversion request by kind to pinyin, name, stroke, digit, string-fill, string-input or
 * custom-phrase conversion, with the output capacity cut to the output's places. Stroke and digit
 * conversion clear g_convertorHeap and collect results for every place up to the end of the page.
 * PlaceWithPhrases then merges them with the composition's custom phrases through a t_arrayWord
 * page under the shared-memory lock. Only when it cannot, CopyOrPinyin copies them directly or,
 * with none, falls back to pinyin. Digits that yield nothing may continue as URL string fill.
 */
#include "facade/n_convertorDispatch.h"

#include <string>

#include "auxdict/strClassify.h"
#include "auxdict/t_abbrMap.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysBhBsh.h"
#include "facade/DigitalConvertor.h"
#include "facade/n_convertorAbbr.h"
#include "facade/n_convertorPy.h"
#include "facade/n_convertorString.h"
#include "facade/n_convertorSupport.h"
#include "facade/t_calculator.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyConvertor.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_convertor {

namespace {

int DispatchUnits(const char16_t* text) {
  return text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
}

// Appends a calculator result as an entry without frequency; false when
// the arena is out.
bool AddResult(const char16_t* text, t_candEntry** results, int& n) {
  // The text becomes an lstring and the entry is made on g_convertorHeap. When either fails,
  // nothing is appended and n stays.
  const unsigned char* word = g_convertorHeap.DupStrToLstr(text, DispatchUnits(text));
  auto* entry = g_convertorHeap.New<t_candEntry>();
  if (word == nullptr || entry == nullptr) return false;
  entry->SetCandShow(word, nullptr);
  entry->SetNoFreq();
  results[n++] = entry;
  return true;
}

// The calculator's forms of the expression: the value, its percent form,
// the whole equation and the grouped value, each while room remains.
int CalculatorForms(const char16_t* expression, t_candEntry** results, int room) {
  // For 1000*2 the forms are 2000, then 1000*2=2000, then a grouped 2000 since its magnitude
  // reaches 1000; for 1+2 only 3 and 1+2=3. A failed calculation gives 0, and the first failed
  // append ends the list.
  t_calculator calc;
  char16_t value[t_calculator::c_msgUnits] = {};
  if (!calc.calcSzResult(expression, value, t_calculator::c_msgUnits)) return 0;
  int n = 0;
  if (n < room && !AddResult(value, results, n)) return n;
  char16_t percent[t_calculator::c_msgUnits] = {};
  if (n < room && calc.isPercent() && calc.getSzPercent(percent, t_calculator::c_msgUnits) &&
      !AddResult(percent, results, n)) {
    return n;
  }
  if (n < room && std::u16string_view(value) != std::u16string_view(expression)) {
    std::u16string equation = expression;
    // An expression that already ends in = gets no second one.
    if (equation.empty() || equation.back() != u'=') equation += u'=';
    equation += value;
    if (!AddResult(equation.c_str(), results, n)) return n;
  }
  const double result = calc.getValueResult();
  if (n < room && (result >= 1000 || result <= -1000)) {
    // The minus sign is kept out of the grouping and put back in front.
    const bool negative = value[0] == u'-';
    DigitalConvertor<t_candEntry> digits;
    t_candEntry* grouped = nullptr;
    if (digits.MakePartedNumber(g_convertorHeap, value + (negative ? 1 : 0), grouped)) {
      std::u16string text = negative ? u"-" : u"";
      for (int i = 0; i < n_lstring::GetTcharLen(grouped->m_lstrCand); ++i) {
        text.push_back(n_lstring::UnitAt(grouped->m_lstrCand, i));
      }
      AddResult(text.c_str(), results, n);
    }
  }
  return n;
}

// Places the digit or stroke results on the caller's page around the
// custom phrases of the composition; -1 when the candidate list cannot be
// used (the caller then copies the results itself), else the count.
int PlaceWithPhrases(const t_env& env, const char16_t* comp, t_candEntry** results, int n, t_candEntry** out, int first,
                     int capacity, bool scoreOne) {
  t_error err;
  t_lockerMemSharable lock;
  // A failed lock or an unready list returns 0, which the caller returns as is, without the copy
  // fallback.
  if (!lock.Lock(err)) return 0;
  t_arrayWord list(lock, out, first, capacity, 0, nullptr, g_convertorHeap);
  if (!list.BeReady()) return 0;
  int phrases = 0;
  t_abbrMap* abbr = t_abbrMap::Instance();
  if (env.GetValueBool(BOOL_UserPhrase) && abbr != nullptr) {
    t_error ignored;
    // The phrase map's version is checked with the shared lock released, and the lock is taken
    // again before the list is touched.
    lock.Unlock();
    const bool current = abbr->CheckVersion(ignored, false);
    if (!lock.Lock(err)) return 0;
    if (current) phrases = list.AddPhrases(lock, *abbr, comp, g_convertorHeap);
  }
  // The list is given up only on the first page without phrases; on later pages it places the
  // results even when no phrase matched.
  if (phrases <= 0 && first <= 0) return -1;
  for (int i = 0; i < n; ++i) {
    t_candEntry* entry = results[i];
    if (scoreOne) entry->m_prPos = 1.0;
    entry->m_freqType = t_candEntry::e_freqCost;
    // Cost frequencies 1, 2, 3 ... keep the converter's order among the results. Stroke results
    // (scoreOne) also get m_prPos 1.0 and keep a nonzero composition length they already carry.
    entry->m_sysFreq = static_cast<int16_t>(i + 1);
    entry->m_posGate = 0;
    if (!scoreOne || entry->m_cComp == 0) entry->m_cComp = DispatchUnits(comp);
    bool deleted = false;
    // The first result the list refuses ends the placement.
    if (!list.AddFreqWord(entry, deleted)) break;
  }
  return list.FillCand();
}

// Without phrases: the results as they are, or pinyin for a pure pinyin
// composition that gave none.
int CopyOrPinyin(t_env& env, const char16_t* comp, t_candEntry** results, int n, bool flag, t_candEntry** out,
                 int first, int capacity, uint16_t& status) {
  int count = 0;
  // Copies from the start of the results, since this road is reached only for the first page; each
  // entry gets the whole composition's length.
  for (; count < n && count < capacity; ++count) {
    results[count]->m_cComp = DispatchUnits(comp);
    out[count] = results[count];
  }
  if (count == 0 && IsPurePy(comp)) {
    t_error err;
    const t_candLast empty;
    // A composition of pure pinyin without results is converted as pinyin with an empty previous
    // context.
    return ConvertPy(err, env, comp, 0, nullptr, empty, out, first, capacity, flag, nullptr, nullptr, status, nullptr,
                     nullptr, nullptr);
  }
  return count;
}

t_candEntry** Room(int n) {
  // Room for n+1 pointers on the arena. The arena is cleared at the start of each stroke or digit
  // conversion, so the array lives until the next one.
  return static_cast<t_candEntry**>(g_convertorHeap.Calloc(sizeof(t_candEntry*) * (static_cast<unsigned long>(n) + 1)));
}

}  // namespace

int ConvertDigital(t_env& env, const char16_t* comp, const char16_t* digits, bool flag, t_candEntry** out, int first,
                   int capacity, int& digitResults, uint16_t& status) {
  digitResults = 0;
  g_convertorHeap.Clear();
  if (comp == nullptr || digits == nullptr || out == nullptr || capacity <= 0) return 0;
  // The array must also hold the results before the page: first 10 and capacity 5 give 15 slots.
  const int room = (first > 0 ? first : 0) + capacity;
  t_candEntry** results = Room(room);
  if (results == nullptr) return 0;
  DigitalConvertor<t_candEntry> convertor;
  int n = convertor.ConvertDigital(g_convertorHeap, digits, results, room, false);
  // digitResults reports the digit converter's own count; the calculator fills in only when that
  // count is 0.
  digitResults = n;
  if (n == 0) n = CalculatorForms(digits, results, room);
  const int placed = PlaceWithPhrases(env, comp, results, n, out, first, capacity, false);
  if (placed >= 0) return placed;
  return CopyOrPinyin(env, comp, results, n, flag, out, first, capacity, status);
}

int ConvertBh(t_env& env, const char16_t* comp, const char16_t* strokes, bool flag, t_candEntry** out, int first,
              int capacity, uint16_t& status) {
  g_convertorHeap.Clear();
  if (comp == nullptr || out == nullptr || capacity <= 0) return 0;
  t_sysBhBsh& table = t_sysBhBsh::Instance();
  // The character filter is cleared before each stroke conversion. A null stroke string still goes
  // on to the custom phrases.
  table.SetZiFilter(nullptr);
  const int room = (first > 0 ? first : 0) + capacity;
  t_candEntry** results = Room(room);
  if (results == nullptr) return 0;
  const int n = strokes != nullptr ? table.ConvertBh(g_convertorHeap, strokes, results, 0, room) : 0;
  const int placed = PlaceWithPhrases(env, comp, results, n, out, first, capacity, true);
  if (placed >= 0) return placed;
  return CopyOrPinyin(env, comp, results, n, flag, out, first, capacity, status);
}

int ConvertName(t_error& err, t_env&, const char16_t* comp, int, const char16_t* second, t_candLast& last,
                t_candEntry** out, int first, int capacity) {
  if (comp == nullptr) return 0;
  t_convertPyParams params{};
  params.m_szInput = comp;
  params.m_cInput = static_cast<int32_t>(crt_wcslen(comp));
  params.m_szFilter = second;
  params.m_idLastGram = last.m_idGramLast;
  params.m_lastNametype = last.m_nameTypeLast;
  params.m_lastNamerank = last.m_nameRankLast;
  // A failed key-map check is only added to err; the conversion still runs after the converter's
  // heap is cleared.
  if (!t_keyMap::GetInstance().CheckVersion(err, false)) err << u"键音表检查数据更替失败";
  g_pyConvertor.clearHeap();
  return g_pyConvertor.convertName(err, params, out, first, capacity);
}

bool Convert(t_error& err, t_env& env, t_candLast& last, e_convertType kind, t_convertInput& in, t_convertOutput& out) {
  // The output holds c_entries places; a larger request is cut to them.
  const int capacity = in.capacity < t_convertOutput::c_entries ? in.capacity : t_convertOutput::c_entries;
  switch (kind) {
    case e_convertPy:
      out.count = ConvertPy(err, env, in.comp, in.intArg, in.second, last, out.entries, in.first, capacity, in.flag,
                            in.cloud, out.verdict, out.status, out.split, out.fuzzyTip, in.filter);
      break;
    case e_convertName:
      out.count = ConvertName(err, env, in.comp, in.intArg, in.second, last, out.entries, in.first, capacity);
      break;
    case e_convertBh:
      out.count = ConvertBh(env, in.comp, in.codes, in.flag, out.entries, in.first, capacity, out.status);
      break;
    case e_convertDigital:
      out.count = ConvertDigital(env, in.comp, in.codes, in.flag, out.entries, in.first, capacity, out.digitResults,
                                 out.status);
      // Digits without any result, for a composition longer than one unit, fall through to string
      // fill as a URL, and the request's stringFlags are overwritten. A single-unit composition
      // keeps count 0.
      if (out.count > 0 || DispatchUnits(in.comp) == 1) break;
      in.stringFlags = e_strUrl;
      [[fallthrough]];
    case e_convertStringFill:
      ConvertStringFill(err, in.comp, in.intArg, in.stringFlags, in.first, capacity, out.entries, out.count,
                        in.withPhrases);
      break;
    case e_convertStringInput:
      ConvertStringInput(err, in.comp, in.intArg, in.stringFlags, in.first, capacity, in.matchOffset, out.entries,
                         out.count, in.withPhrases);
      break;
    case e_convertAbbr:
      ConvertAbbr(err, in.comp, in.first, capacity, out.entries, out.count);
      break;
  }
  // Errors of the chosen conversion stay in err; Convert itself reports success for every kind.
  return t_error::SUCCEED();
}

bool NeedNameTip() { return g_pyConvertor.needNameTip(); }
bool HasName() { return g_pyConvertor.hasName(); }
int GetTryAdjustNum() { return t_pyConvertor::GetTryAdjustNum(); }

void BhBsh_SetCodesFilter(const char16_t* strokes) { t_sysBhBsh::Instance().SetBhBshFilter(strokes); }

bool BhBsh_Match_Wildcard(const unsigned char* codes) { return t_sysBhBsh::Instance().Match_Wildcard(codes); }

}  // namespace n_convertor
