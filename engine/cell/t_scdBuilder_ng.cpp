#include "cell/t_scdBuilder_ng.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "dict/ExtDictFile_ng.h"
#include "dict/t_sysCopusPy.h"

namespace {

using t_bytes = std::vector<unsigned char>;

// Appends a whole record struct as it lies in memory.
template <typename T>
void Put(t_bytes& out, const T& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutLstr(t_bytes& out, const unsigned char* lstr) {
  out.insert(out.end(), lstr, lstr + 2 + n_lstring::GetLen(lstr));
}

bool Less(const unsigned char* a, const unsigned char* b) { return n_lstring::Compare(a, b) < 0; }
bool Same(const unsigned char* a, const unsigned char* b) { return n_lstring::Compare(a, b) == 0; }

// Every id of the pinyin names a slot of the syllable table.
bool PinyinKnown(const unsigned char* pinyin, int slots) {
  const int n = n_lstring::GetTcharLen(pinyin);
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    const auto id = static_cast<int16_t>(n_lstring::UnitAt(pinyin, i));
    if (id < 0 || id >= slots) return false;
  }
  return true;
}

// The word records that stay, with their labels counted.
struct t_kept {
  ExtDictMem_WordRaw_ng raw;
  int labels;
};

// Folds a duplicate word into the record kept for it.
void Fold(t_kept& kept, const ExtDictMem_WordRaw_ng& dup, t_heap& heap) {
  ExtDictMem_WordExt_ng& k = *kept.raw.ext;
  const ExtDictMem_WordExt_ng& d = *dup.ext;
  if (d.scoreAdjust < k.scoreAdjust) k.scoreAdjust = d.scoreAdjust;
  if (d.priority > k.priority) k.priority = d.priority;
  if (d.freq > k.freq) k.freq = d.freq;
  if (d.fixedPos != 0 && (k.fixedPos == 0 || k.fixedPos >= d.fixedPos)) k.fixedPos = d.fixedPos;
  if (kept.labels >= t_scdBuilder_ng::c_maxLabels) return;
  auto* node = heap.New<ExtDictMem_Label_ng>();
  if (node == nullptr) return;
  node->next = nullptr;
  node->label = dup.labels != nullptr ? dup.labels->label : -1;
  ExtDictMem_Label_ng* tail = kept.raw.labels;
  while (tail->next != nullptr) tail = tail->next;
  tail->next = node;
  ++kept.labels;
}

// An attached record taken apart: the key and its four lists of strings.
struct t_attached {
  const unsigned char* key;
  std::vector<const unsigned char*> a1, a2, b1, b2;
};

t_attached Split(const unsigned char* record) {
  t_attached r;
  const int nA = record[4];
  const int nB = record[5];
  const unsigned char* p = record + 6;
  auto next = [&p] {
    const unsigned char* s = p;
    p += 2 + n_lstring::GetLen(p);
    return s;
  };
  r.key = next();
  for (auto* list : {&r.a1, &r.a2}) {
    for (int i = 0; i < nA; ++i) list->push_back(next());
  }
  for (auto* list : {&r.b1, &r.b2}) {
    for (int i = 0; i < nB; ++i) list->push_back(next());
  }
  return r;
}

// The pairs (x1[i], x2[i]) of kept that the other record does not hold,
// followed by the other record's pairs.
void MergePairs(std::vector<const unsigned char*>& k1, std::vector<const unsigned char*>& k2,
                const std::vector<const unsigned char*>& o1, const std::vector<const unsigned char*>& o2) {
  std::vector<const unsigned char*> r1, r2;
  for (size_t i = 0; i < k1.size(); ++i) {
    bool dup = false;
    for (size_t j = 0; j < o1.size() && !dup; ++j) dup = Same(k1[i], o1[j]) && Same(k2[i], o2[j]);
    if (!dup) {
      r1.push_back(k1[i]);
      r2.push_back(k2[i]);
    }
  }
  r1.insert(r1.end(), o1.begin(), o1.end());
  r2.insert(r2.end(), o2.begin(), o2.end());
  k1.swap(r1);
  k2.swap(r2);
}

// The stored form: uint16 length of what follows, nA, nB, key, lists.
t_bytes Stored(const t_attached& r) {
  t_bytes out(4);
  PutLstr(out, r.key);
  for (const auto* list : {&r.a1, &r.a2, &r.b1, &r.b2})
    for (const unsigned char* s : *list) PutLstr(out, s);
  const auto follow = static_cast<uint16_t>(out.size() - 2);
  n_byteCoding::Set16(out.data(), follow);
  out[2] = static_cast<unsigned char>(r.a1.size());
  out[3] = static_cast<unsigned char>(r.b1.size());
  return out;
}

// Whether the combination still fits the record's 8-bit counts and its
// 16-bit length (the file form adds two bytes).
bool Fits(const t_attached& r) {
  if (r.a1.size() > 255 || r.b1.size() > 255) return false;
  return Stored(r).size() + 2 <= 0x7FFF;
}

t_bytes MakeAttachedData(std::vector<const unsigned char*> records, t_bytes& index) {
  std::vector<t_attached> split;
  for (const unsigned char* rec : records) split.push_back(Split(rec));
  std::stable_sort(split.begin(), split.end(),
                   [](const t_attached& a, const t_attached& b) { return Less(a.key, b.key); });
  std::vector<t_attached> kept;
  for (t_attached& r : split) {
    if (!kept.empty() && Same(kept.back().key, r.key)) {
      t_attached combined = kept.back();
      MergePairs(combined.a1, combined.a2, r.a1, r.a2);
      MergePairs(combined.b1, combined.b2, r.b1, r.b2);
      // A combination beyond the format's limits keeps the record as it was.
      if (Fits(combined)) kept.back() = std::move(combined);
      continue;
    }
    kept.push_back(std::move(r));
  }
  t_bytes data;
  for (const t_attached& r : kept) {
    n_byteCoding::Append32(index, static_cast<uint32_t>(data.size()));
    const t_bytes s = Stored(r);
    data.insert(data.end(), s.begin(), s.end());
  }
  return data;
}

// The deleted-word table at image offset d; the header's count and offset
// array fields are set.
t_bytes MakeDelTable(std::vector<const unsigned char*> words, int64_t d, ExtDictFile_Header_ng& h) {
  std::stable_sort(words.begin(), words.end(), Less);
  words.erase(std::unique(words.begin(), words.end(), Same), words.end());
  h.delWordCount = static_cast<int32_t>(words.size());
  h.delOffsetArrayOffset = static_cast<int32_t>(d);
  if (words.empty()) return {};
  // Elements: consecutive words sharing a first unit (split at the 16-bit
  // count), grouped by the high byte of that unit.
  std::vector<std::vector<ExtDictFile_DelWordHash_ng>> buckets(n_extDictFile::c_bucketCount);
  size_t elements = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto unit = static_cast<uint16_t>(n_lstring::UnitAt(words[i], 0));
    auto& list = buckets[unit >> 8];
    if (list.empty() || list.back().firstUnit != unit || list.back().wordCount == INT16_MAX) {
      list.push_back({unit, static_cast<int32_t>(i), 0, 0});
      ++elements;
    }
    ++list.back().wordCount;
    list.back().filter |= n_extDictFile::getDelTblHashFilter(words[i]);
  }
  size_t used = 0;
  for (const auto& list : buckets) used += list.empty() ? 0 : 1;
  const int64_t arr =
      d + 4 * n_extDictFile::c_bucketCount + 2 * static_cast<int64_t>(used) + 16 * static_cast<int64_t>(elements);
  h.delOffsetArrayOffset = static_cast<int32_t>(arr);
  t_bytes out(4 * n_extDictFile::c_bucketCount, 0);
  for (int b = 0; b < n_extDictFile::c_bucketCount; ++b) {
    if (buckets[static_cast<size_t>(b)].empty()) continue;
    const auto at = static_cast<int32_t>(d + static_cast<int64_t>(out.size()));
    n_byteCoding::SetS32(out.data() + 4 * b, at);
    n_byteCoding::Append16(out, static_cast<uint16_t>(buckets[static_cast<size_t>(b)].size()));
    for (const auto& el : buckets[static_cast<size_t>(b)]) Put(out, el);
  }
  int64_t text = arr + 4 * static_cast<int64_t>(words.size());
  for (const unsigned char* w : words) {
    n_byteCoding::Append32(out, static_cast<uint32_t>(text));
    text += 2 + n_lstring::GetLen(w);
  }
  for (const unsigned char* w : words) PutLstr(out, w);
  return out;
}

}  // namespace

bool t_scdBuilder_ng::Build(t_error& err, t_heap& heap, unsigned char*& image, int& size) {
  image = nullptr;
  size = 0;
  t_heap strings(131064);
  // The records array grows with the words the files yield; the headers'
  // counts only limit it. Dictionaries without words still pass through the
  // merge, which collects their deleted words.
  std::vector<ExtDictMem_WordRaw_ng> raws;
  if (GetCount() > 0 && GetAllWord(strings, raws, EstimateWordCount()) < 0) return err << u"细胞词库数据不一致";
  // The attached records come after the words and deleted words of every
  // dictionary; reading them settles which dictionaries failed.
  std::vector<std::pair<const unsigned char*, int>> attachedRaw;
  for (ExtDictMem_AttachedRaw_ng rec{};;) {
    int source = -1;
    if (!GetNextAttached(strings, rec, source)) break;
    attachedRaw.emplace_back(rec.record, source);
  }
  std::vector<const unsigned char*> attached;
  for (const auto& [rec, source] : attachedRaw)
    if (!IsFailed(source)) attached.push_back(rec);

  const int slots = t_sysCopusPy::Instance().Count();
  std::vector<ExtDictMem_WordRaw_ng> words;
  for (const ExtDictMem_WordRaw_ng& raw : raws)
    if (!IsFailed(raw.source) && PinyinKnown(raw.pinyin, slots)) words.push_back(raw);
  // By pinyin, then word: duplicates end up next to each other, the record
  // of the earlier dictionary first.
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    const int c = n_lstring::Compare(a.pinyin, b.pinyin);
    return c != 0 ? c < 0 : Less(a.word, b.word);
  });
  std::vector<t_kept> kept;
  for (const ExtDictMem_WordRaw_ng& w : words) {
    if (!kept.empty() && Same(kept.back().raw.pinyin, w.pinyin) && Same(kept.back().raw.word, w.word)) {
      Fold(kept.back(), w, strings);
      continue;
    }
    kept.push_back({w, 1});
  }

  ExtDictFile_Header_ng h{};
  h.magic = ExtDictFile_Header_ng::c_magic;
  h.slots = slots;
  h.candCount = static_cast<int32_t>(kept.size());
  h.hashOffset = 64;

  // Input entries: runs of equal pinyin.
  std::vector<ExtDictFile_Hash_ng> hash(static_cast<size_t>(slots), ExtDictFile_Hash_ng{0, 0});
  t_bytes inputIndex, inputData, candIndex, wordData, labelData, attachedIndex;
  std::vector<const unsigned char*> entryPinyins;
  for (size_t i = 0; i < kept.size();) {
    size_t j = i + 1;
    while (j < kept.size() && Same(kept[j].raw.pinyin, kept[i].raw.pinyin)) ++j;
    Put(inputIndex, ExtDictFile_InputIndex_ng{static_cast<int32_t>(inputData.size()), static_cast<int32_t>(i),
                                              static_cast<int32_t>(j - i)});
    PutLstr(inputData, kept[i].raw.pinyin);
    entryPinyins.push_back(kept[i].raw.pinyin);
    i = j;
  }
  h.inputCount = static_cast<int32_t>(entryPinyins.size());
  // Backwards, so that each slot names the lowest entry of its first id.
  for (auto e = static_cast<int32_t>(entryPinyins.size()) - 1; e >= 0; --e) {
    const auto id = static_cast<int16_t>(n_lstring::UnitAt(entryPinyins[static_cast<size_t>(e)], 0));
    ExtDictFile_Hash_ng& slot = hash[static_cast<size_t>(id)];
    slot.firstEntry = e;
    slot.filter |= n_extDictFile::getHashFilter(entryPinyins[static_cast<size_t>(e)]);
  }
  for (const t_kept& k : kept) {
    Put(candIndex, ExtDictFile_CandIndex_ng{static_cast<int32_t>(wordData.size()),
                                            static_cast<int32_t>(labelData.size()), *k.raw.ext});
    PutLstr(wordData, k.raw.word);
    n_byteCoding::Append16(labelData, static_cast<uint16_t>(4 * k.labels));
    for (const ExtDictMem_Label_ng* l = k.raw.labels; l != nullptr; l = l->next)
      n_byteCoding::Append32(labelData, static_cast<uint32_t>(l->label));
  }
  const t_bytes attachedData = MakeAttachedData(attached, attachedIndex);
  h.attachedCount = static_cast<int32_t>(attachedIndex.size() / 4);

  int64_t at = 64 + 12 * static_cast<int64_t>(slots);
  auto place = [&at](int32_t& field, size_t bytes) {
    field = static_cast<int32_t>(at);
    at += static_cast<int64_t>(bytes);
  };
  place(h.inputIndexOffset, inputIndex.size());
  place(h.candIndexOffset, candIndex.size());
  place(h.attachedIndexOffset, attachedIndex.size());
  place(h.inputDataOffset, inputData.size());
  place(h.wordDataOffset, wordData.size());
  place(h.labelDataOffset, labelData.size());
  place(h.attachedDataOffset, attachedData.size());
  h.delTableOffset = static_cast<int32_t>(at);
  std::vector<const unsigned char*> delWords;
  // A deleted word without text matches no candidate and has no first unit
  // to file it under.
  for (const ExtDictMem_DelWord_ng& d : GetDelWords())
    if (n_lstring::GetLen(d.word) >= 2) delWords.push_back(d.word);
  const t_bytes delTable = MakeDelTable(delWords, at, h);
  at += static_cast<int64_t>(delTable.size());
  if (at > INT32_MAX) return err << u"内存申请失败";

  auto* out = static_cast<unsigned char*>(heap.Alloc(static_cast<unsigned long>(at)));
  if (out == nullptr) return err << u"内存申请失败";
  unsigned char* p = out;
  auto copy = [&p](const void* src, size_t n) {
    if (n != 0) std::memcpy(p, src, n);
    p += n;
  };
  copy(&h, sizeof h);
  copy(hash.data(), hash.size() * sizeof(ExtDictFile_Hash_ng));
  const std::initializer_list<const t_bytes*> parts = {&inputIndex, &candIndex, &attachedIndex, &inputData,
                                                       &wordData,   &labelData, &attachedData,  &delTable};
  for (const t_bytes* part : parts) copy(part->data(), part->size());
  image = out;
  size = static_cast<int>(at);
  return t_error::SUCCEED();
}
