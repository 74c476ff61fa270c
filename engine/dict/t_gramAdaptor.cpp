/*
 * Builds a score from t_gramInfo's pair cost plus the unigram costs of both words, with the pair
 * flag acting either as a bonus or as a filter.
 */
#include "dict/t_gramAdaptor.h"

#include "dict/t_gramInfo.h"

int16_t t_gramAdaptor::getUnigram(int id) const { return static_cast<int16_t>(m_model->GetUnigram(id)); }

int t_gramAdaptor::getGram_BiPlusUni(int previous, int current, bool& found, bool needFlag) const {
  found = false;
  // Ids of 0 or below never reach the model.
  if (previous <= 0 || current <= 0) return kNoBigram;
  constexpr int kFlagBonus = 200;
  bool flag = false;
  int extra = 0, position = -1;
  // Called with half-grams and back-off on and position -1, so repeated pairs are served from
  // GetBigram's memo; extra and position are not used afterwards.
  int cost = m_model->GetBigram(previous, current, true, found, flag, extra, position, 0, true);
  if (!found) return kNoBigram;
  if (needFlag) {
    if (!flag) found = false;
  } else if (flag) {
    cost -= kFlagBonus;
  }
  return cost + getUnigram(current) + getUnigram(previous);
}
