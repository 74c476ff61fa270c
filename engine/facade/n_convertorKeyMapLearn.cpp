/*
 * Learns from committed conversions against the shared key map. LearnGrayFuzzy walks a composition
 * by its segment ends. For each key whose pinyin id the key map calls fuzzy, it writes that
 * syllable and key into the user's fuzzy settings, then saves them and notifies the key-map
 * version. LearnKeymapUsed walks a committed candidate's parts in step with its pinyin ids. It
 * counts hits when frequency learning is on and logs fuzzy key-to-character pairs. Keys are copied
 * onto g_convertorHeap, and the key map is read only while the shared-memory lock is held.
 */
#include "facade/n_convertorKeyMapLearn.h"

#include <string>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_sysCopusPy.h"
#include "facade/n_convertorSupport.h"
#include "facade/t_keyHzLoggerWrap.h"
#include "pinyin/n_keyMapEnv.h"
#include "pinyin/t_candSegParser.h"
#include "pinyin/t_compSegParser.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_keyMapIniParser.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_convertor {

namespace {

int KeyMapLearnUnits(const char16_t* text) { return static_cast<int>(std::char_traits<char16_t>::length(text)); }

}  // namespace

bool LearnGrayFuzzy(t_error& err, uint32_t userId, const t_env& env, const char16_t* comp, const unsigned char* segs,
                    const unsigned char* pys) {
  if (comp == nullptr || segs == nullptr || pys == nullptr) return err << u"学习模糊音失败：参数为空";
  const int segCount = n_lstring::GetTcharLen(segs);
  // Each segment end needs a pinyin id at the same index, so fewer ids than ends is refused.
  if (n_lstring::GetTcharLen(pys) < segCount) return err << u"学习模糊音：拼音串和分割串长度不匹配";

  t_keyMapSettings settings;
  n_keyMapEnv::ReadSettings(settings);
  // The folder read from the settings is replaced by the one the user manager holds for userId.
  UserManagerSingleton()->GetUserDir(settings.userFolder, userId);
  settings.mohuYin = env.GetValueBool(BOOL_Fuzzy);
  settings.mohuSmart = env.GetValueBool(BOOL_SmartFuzzy);
  t_keyMapIniParser parser;
  if (!parser.LoadFuzzy(err, settings)) return err << u"学习模糊音失败：加载失败";

  bool changed = false;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"学习模糊音失败：加锁失败";
    t_keyMap& keyMap = t_keyMap::GetInstance();
    keyMap.SetGrayFuzzyEnable(true);
    const int compUnits = KeyMapLearnUnits(comp);
    int prevEnd = 0;
    // segs holds cumulative end offsets into comp: for "xian" with ends 2 and 4, the keys are "xi"
    // and "an". A non-increasing end, or one past comp, stops the walk.
    for (int i = 0; i < segCount; ++i) {
      const int end = n_lstring::UnitAt(segs, i);
      if (end <= prevEnd || end > compUnits) break;
      unsigned char* key = g_convertorHeap.DupStrToLstr(comp + prevEnd, end - prevEnd);
      if (key == nullptr) return err << u"学习模糊音失败：复制键字符串失败";
      const int id = static_cast<int16_t>(n_lstring::UnitAt(pys, i));
      if (keyMap.IsFuzzy(lock, key, id)) {
        const char16_t* spelled = t_sysCopusPy::Instance().Sz(static_cast<int16_t>(id));
        if (spelled != nullptr) {
          parser.SetCommitFuzzy(spelled, std::u16string_view(comp + prevEnd, static_cast<size_t>(end - prevEnd)));
          changed = true;
        }
      }
      prevEnd = end;
      // Ends after the one that consumes comp are ignored.
      if (end >= compUnits) break;
    }
  }
  // Without a fuzzy match, nothing is saved and no version change is signalled.
  if (!changed) return t_error::SUCCEED();
  if (!parser.SaveFuzzy(err, settings.userFolder)) return err << u"学习模糊音失败";
  t_versionReg::Notify(t_versionReg::vrKeyMap);
  return t_error::SUCCEED();
}

bool LearnKeymapUsed(t_error& err, const t_env& env, const char16_t* comp, const unsigned char* segs,
                     const unsigned char* pys, const unsigned char* cand) {
  if (comp == nullptr || segs == nullptr || pys == nullptr) return err << u"学习键音映射失败：参数为空";
  const t_compSegParser keys(comp, segs);
  const unsigned char* candCopy =
      cand != nullptr ? g_convertorHeap.DupBinToLstr(n_lstring::GetBase(cand), n_lstring::GetLen(cand)) : nullptr;
  t_candSegParser parts(candCopy);
  t_keyMap& keyMap = t_keyMap::GetInstance();
  const bool learnFreq = env.GetValueBool(BOOL_LearnFreq);
  const int idCount = n_lstring::GetTcharLen(pys);

  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"学习键音映射失败：加锁失败";
  int current = 0;
  const int segCount = n_lstring::GetTcharLen(segs);
  // Segments are numbered from 1. current indexes the pys ids and stops the loop once they run
  // out.
  for (int i = 1; i <= segCount && current < idCount; ++i) {
    unsigned char* key = keys.GetPinyinLstrCompAt(g_convertorHeap, i);
    int partLength = 0;
    const char16_t* part = candCopy != nullptr ? parts.GetNextCandSeg(partLength) : nullptr;
    // An English run covers one letter id per letter; a character one id.
    const int covered = part != nullptr && t_candSegParser::isEngLetter(part[0]) ? partLength : 1;
    // Only parts that cover one id are learned. An English run "abc" advances current by 3 and is
    // skipped, and a part without a key is skipped too.
    if (key != nullptr && covered <= 1) {
      bool hasLonger = false;
      bool allCover = false;
      const int index = keyMap.MatchPrefix(lock, key, hasLonger, allCover);
      // Hits counted for earlier parts stay when this aborts.
      if (index < 0) return err << u"学习键音映射表失败：含有在映射表中找不到的键";
      const int id = static_cast<int16_t>(n_lstring::UnitAt(pys, current));
      if (learnFreq && !keyMap.Hit(err, lock, index, id)) return t_error::FAIL();
      if (part != nullptr && keyMap.IsFuzzy(lock, index, id)) {
        // The lock is dropped while the logger adds the pair and is retaken for the next part. A
        // failed retake ends with an error.
        lock.Unlock();
        t_keyHzLoggerWrap::Add(key, part[0], static_cast<int16_t>(id));
        if (!lock.Lock(err)) return err << u"学习键音映射失败：加锁失败";
      }
    }
    current += covered;
  }
  return t_error::SUCCEED();
}

}  // namespace n_convertor
