// The digit-string converter: candidate entries for a composition that
// starts with a digit (numerals, Roman numeral, thousands form, dates, times,
// money, symbols of a lone digit), best first. TEntry is the candidate record
// (t_candEntry). Entries and their texts live on the caller's arena until it
// is cleared; the converter keeps nothing between calls. Converting thread.
#pragma once

#include <new>

#include "facade/DigitalConvertorCore.h"

template <typename TEntry>
class DigitalConvertor : public DigitalConvertorCore {
 public:
  // Writes up to capacity entries into out; the number written. Roman
  // numerals come in full-width letters when fullWidthRome is set.
  int ConvertDigital(t_heap& heap, const char16_t* text, TEntry** out, int capacity, bool fullWidthRome) {
    if (out == nullptr || capacity <= 0) return 0;
    auto* block = static_cast<TEntry*>(heap.Calloc(static_cast<unsigned long>(capacity) * sizeof(TEntry)));
    auto** forms = static_cast<const char16_t**>(heap.Calloc(static_cast<unsigned long>(capacity) * sizeof(char16_t*)));
    if (block == nullptr || forms == nullptr) return 0;
    const int made = MakeForms(heap, text, forms, capacity, fullWidthRome);
    int n = 0;
    for (int i = 0; i < made; ++i) {
      const unsigned char* word = heap.DupStrToLstr(forms[i], static_cast<int>(crt_wcslen(forms[i])));
      if (word == nullptr) break;
      TEntry* entry = new (block + n) TEntry();
      entry->SetCandShow(word, nullptr);
      entry->SetNoFreq();
      entry->m_freqType = 0;
      entry->m_sysFreq = static_cast<decltype(entry->m_sysFreq)>(n + 1);
      entry->m_prPos = 1.0;
      out[n++] = entry;
    }
    return n;
  }

  // One new entry holding the thousands form of a number text (one digit
  // run, or digits, "." and digits); false when the text has no such form.
  // Only the word is set; the caller fills the other fields.
  bool MakePartedNumber(t_heap& heap, const char16_t* text, TEntry*& out) {
    const char16_t* parted = MakePartedText(heap, text);
    if (parted == nullptr) return false;
    const unsigned char* word = heap.DupStrToLstr(parted, static_cast<int>(crt_wcslen(parted)));
    void* place = heap.Calloc(sizeof(TEntry));
    if (word == nullptr || place == nullptr) return false;
    out = new (place) TEntry();
    out->m_lstrCand = word;
    return true;
  }
};
