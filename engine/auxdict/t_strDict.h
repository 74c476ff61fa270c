// The base of the string dictionaries (English completion, URL and mail,
// English input): learns and forgets strings in the current account's user
// data, saves it, and answers completion queries over user and system data.
// One process-wide instance per dictionary (t_engDict and its siblings),
// called on the engine's thread; each call prepares the data, works under
// the shared-memory lock and closes the data before it returns.
#pragma once

#include "auxdict/i_strDictConsts.h"
#include "auxdict/t_strMatcher.h"
#include "auxdict/t_strMemManager.h"
#include "base/t_heap.h"

class t_strDict {
 public:
  static constexpr int c_maxTextUnits = 255;

  explicit t_strDict(i_strDictConsts& consts);
  virtual ~t_strDict() = default;
  t_strDict(const t_strDict&) = delete;
  t_strDict& operator=(const t_strDict&) = delete;

  // A matcher of the dictionary's kind; the caller owns it.
  virtual t_strMatcher* NewMatcher(int minLength) = 0;

  // Learns a string (lower-cased when asked). With keepKnown, a system
  // entry or a user entry used more than once is left alone.
  bool Add(t_error& err, const char16_t* text, bool keepKnown, bool lowerCase, long now);
  // Forgets a string of the user data; system entries are not touched.
  bool Delete(t_error& err, const char16_t* text, bool lowerCase);
  bool AttachToInstance() { return m_manager.HasLoadedUser(); }
  bool SaveIfEverLoad(t_error& err) { return m_manager.SaveToPathOfLoad(err); }
  // Saves when user data is loaded; otherwise nothing to do.
  bool AttachAndSave(t_error& err);

  // The completions of input, not deleted by the user, user ones first; with
  // exactFirst the one equal to the input is moved to the front.
  bool PrefixMatch(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int minLength,
                   t_strMatcher::t_strCandidate**& candidates, int& count, int& exactFound, int& total,
                   const unsigned char* filter);
  // The best completion: a stored text equal to the input (ignoring case)
  // first, else the most recently used; null when none.
  const unsigned char* PrefixMatchBestOne(t_heap& heap, const char16_t* input, int minLength, bool& fromUser,
                                          bool* alsoInSystem, const unsigned char* filter);
  // One page of completions by weight, the exact one first.
  bool PrefixMatchInOrder(t_error& err, t_heap& heap, const char16_t* input, bool exactFirst, int first, int count,
                          int minLength, const unsigned char** texts, bool* fromUser, int& total, int& returned,
                          const unsigned char* filter);
  bool IsStrSysWord(t_error& err, t_heap& heap, const char16_t* text);
  // The dictionary words the text's first length - 1 units start with,
  // longest first, spelled as in the text.
  bool HeadMatchWord(t_error& err, t_heap& heap, bool user, const unsigned char* text, unsigned long length,
                     t_strMatcher::t_strLinkInHeap& list, int& count);
  void SetSearchRange(const char16_t* input, t_strMatcher& matcher);

  t_strMemManager& GetManager() { return m_manager; }

 protected:
  // Runs Create and the first load; failures are reported and retried later.
  void Prepare(const char16_t* createFailed, const char16_t* loadFailed);

 private:
  // The key of a learning or forgetting: the text (folded when asked) as an
  // lstring in out (512 bytes); false when it is too long.
  static bool MakeKey(t_error& err, const char16_t* text, bool lowerCase, unsigned char* out);

  t_strMemManager m_manager;
  char16_t m_lastKey[t_strMatcher::c_keyUnits + 1] = {};
  int m_lastFirst = 0;
  int m_lastEnd = -1;
};
