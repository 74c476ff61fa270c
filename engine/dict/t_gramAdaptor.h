// The scorer through which the candidate loading reads the bigram model: a
// word's unigram cost and the combined cost of a word following another.
// Built over the process-wide model for each conversion; holds no state of
// its own and is used on the conversion's thread.
#pragma once

#include <cstdint>

class t_gramInfo;

class t_gramAdaptor {
 public:
  // The score given when the model holds no pair for two words.
  static constexpr int kNoBigram = 10000;

  explicit t_gramAdaptor(const t_gramInfo* model) : m_model(model) {}

  int16_t getUnigram(int id) const;
  // The pair cost plus both unigram costs; kNoBigram (found false) unless
  // the model stores the pair. A stored pair's flag lowers the cost by 200,
  // unless needFlag is set, when a clear flag turns found false instead.
  int getGram_BiPlusUni(int previous, int current, bool& found, bool needFlag) const;

 private:
  const t_gramInfo* m_model;
};
