/*
 * Merges two user-dictionary files A and B into a new V1 file C. Merge reads each whole: A must
 * carry the V1 magic, B may carry any; after each header a syllable-name table is skipped and the
 * pinyin entries are loaded by LoadPys into a t_file's entries and words. B's entries are then
 * sorted by pinyin while A's keep their file order, and MergeInMem walks both in step, joining
 * entries of equal pinyin word by word and moving every time onto the later of the two pseudo
 * clocks. WriteToFile writes C in the layout LoadPys reads.
 */
#include "dict/t_UDFmerger.h"

#include <algorithm>

#include "base/lstring.h"
#include "base/t_fileBuffer.h"
#include "dict/t_usrDictLayout.h"

using namespace n_usrDict;

namespace {

// A name table with more entries than this fails the read.
constexpr int c_maxMergeNames = 441;

using t_lstr = std::basic_string<unsigned char>;

// Rebuilds the lstring with its 2-byte little-endian length ahead of the len bytes read: len 4
// gives 6 bytes, 4, 0 and the four bytes read.
bool ReadLstrBytes(t_error& err, t_byteStreamRead& in, unsigned short len, t_lstr& out) {
  out.assign(static_cast<size_t>(len) + 2, 0);
  out[0] = static_cast<unsigned char>(len & 0xFF);
  out[1] = static_cast<unsigned char>(len >> 8);
  return len == 0 || in.Read(err, out.data() + 2, len);
}

// A word's time on a clock that reads `to` instead of `from`.
uint32_t MoveTime(uint32_t time, uint32_t from, uint32_t to) { return time > from ? 1 : time + (to - from); }

// The result starts from a's flags and only clears bits: with the c_flagNameMask field at 2 on
// either side bit 0 goes, else with it 0 on either side the whole field goes, otherwise bit 1
// goes; the auto flag stays only when both words carry it.
uint16_t CombineFlags(uint16_t a, uint16_t b) {
  const uint16_t na = a & c_flagNameMask;
  const uint16_t nb = b & c_flagNameMask;
  uint16_t flags = a;
  if (na == 2 || nb == 2) {
    flags &= static_cast<uint16_t>(~0x1);
  } else if (na == 0 || nb == 0) {
    flags &= static_cast<uint16_t>(~c_flagNameMask);
  } else {
    flags &= static_cast<uint16_t>(~0x2);
  }
  if ((a & b & c_flagAuto) == 0) flags &= static_cast<uint16_t>(~c_flagAuto);
  return flags;
}

}  // namespace

int t_UDFmerger::ComparePLstr(const unsigned char* a, const unsigned char* b) { return n_lstring::Compare(a, b); }

int t_UDFmerger::ComparePWord(const t_word& a, const t_word& b) {
  return n_lstring::Compare(a.text.data(), b.text.data());
}

// Reads past the syllable-name table. A record out of its index or with an odd length of 16 or
// more ends the table early without failing.
bool t_UDFmerger::SkipPyMap(t_error& err, t_byteStreamRead& in) {
  int count = 0;
  if (!in.ReadInt(err, count) || count < 0 || count > c_maxMergeNames) return false;
  for (int i = 0; i < count; ++i) {
    short index = 0;
    unsigned short len = 0;
    if (!in.ReadShort(err, index) || !in.ReadWord(err, len)) return false;
    if (index != i || len >= 16 || len % 2 != 0) break;
    unsigned char name[16];
    if (len > 0 && !in.Read(err, name, len)) return false;
  }
  return true;
}

// Loads pyCount entries: each pinyin length must be even and within 2 to c_maxPyBytes, and each
// word's text 1 to c_maxWordBytes bytes, followed by a 2-byte count, 2-byte flags and a 4-byte
// time.
bool t_UDFmerger::LoadPys(t_error& err, t_byteStreamRead& in, t_file& file) {
  const int64_t maxWords = file.header.wordCount;
  int64_t words = 0;
  for (int32_t p = 0; p < file.header.pyCount; ++p) {
    t_entry entry;
    unsigned int count = 0;
    unsigned short len = 0;
    if (!in.ReadDword(err, count) || !in.ReadWord(err, len)) return false;
    if (len < 2 || len > c_maxPyBytes || len % 2 != 0) return false;
    if (!ReadLstrBytes(err, in, len, entry.pys)) return false;
    // The running total of words stays within the header's word count, reckoned in 64 bits: with W
    // = 10 and 8 words read, an entry of 3 words is refused.
    if (int64_t{count} > maxWords - words) return err << u"词库文件数据错误：文件过长";
    for (unsigned int w = 0; w < count; ++w) {
      t_word word{};
      unsigned short cb = 0;
      unsigned int time = 0;
      if (!in.ReadWord(err, cb) || cb < 1 || cb > c_maxWordBytes) return false;
      if (!ReadLstrBytes(err, in, cb, word.text)) return false;
      if (!in.ReadWord(err, word.count) || !in.ReadWord(err, word.flags) || !in.ReadDword(err, time)) return false;
      word.time = time;
      entry.words.push_back(std::move(word));
    }
    words += count;
    file.entries.push_back(std::move(entry));
  }
  return true;
}

// When the first entry has no words or its first word carries the mark flag, the check and mark
// flags are cleared on every word; otherwise nothing changes.
void t_UDFmerger::ScanRubbishWords(t_file& file) {
  if (file.entries.empty()) return;
  const t_entry& first = file.entries.front();
  if (!first.words.empty() && (first.words.front().flags & c_flagMark) == 0) return;
  for (t_entry& e : file.entries)
    for (t_word& w : e.words) w.flags &= static_cast<uint16_t>(~(c_flagCheck | c_flagMark));
}

bool t_UDFmerger::MergeInMem(t_file& a, t_file& b, t_file& c, bool flag) {
  ScanRubbishWords(a);
  ScanRubbishWords(b);
  // MoveTime: a time past its own file's clock becomes 1, any other shifts by the gap between the
  // clocks. Example: clocks 100 and 150, a word at 40 in the first file becomes 90.
  const uint32_t ta = a.header.pseudoTime;
  const uint32_t tb = b.header.pseudoTime;
  const uint32_t tc = std::max(ta, tb);
  c.header.pseudoTime = tc;
  c.entries.clear();
  uint32_t sum = 0;
  int32_t wordsOut = 0;
  int32_t pyBytes = 0;

  // A word taken from B alone loses all its flags when flag is set.
  auto copyEntry = [&](const t_entry& e, uint32_t from, bool fromB) {
    t_entry out{e.pys, {}};
    for (const t_word& w : e.words) {
      t_word moved = w;
      moved.time = MoveTime(w.time, from, tc);
      if (fromB && flag) moved.flags = 0;
      out.words.push_back(std::move(moved));
    }
    return out;
  };
  // Entries left without words are dropped; each kept one adds its counts to the frequency sum,
  // its words to W and its pinyin length to B.
  auto keep = [&](t_entry&& e) {
    if (e.words.empty()) return;
    for (const t_word& w : e.words) sum += w.count;
    wordsOut += static_cast<int32_t>(e.words.size());
    pyBytes += n_lstring::GetLen(e.pys.data());
    c.entries.push_back(std::move(e));
  };
  auto byText = [](const t_word& x, const t_word& y) { return ComparePWord(x, y) < 0; };

  size_t i = 0;
  size_t j = 0;
  while (i < a.entries.size() || j < b.entries.size()) {
    // Once one side is used up, the other side's entries come across on their own.
    const int cmp = i >= a.entries.size()   ? 1
                    : j >= b.entries.size() ? -1
                                            : ComparePLstr(a.entries[i].pys.data(), b.entries[j].pys.data());
    if (cmp < 0) {
      keep(copyEntry(a.entries[i++], ta, false));
      continue;
    }
    if (cmp > 0) {
      keep(copyEntry(b.entries[j++], tb, true));
      continue;
    }
    // Copies sorted stably by text, so equal words pair up in file order; a text repeated on one
    // side pairs with at most one copy from the other, and the rest pass alone.
    std::vector<t_word> wa = a.entries[i].words;
    std::vector<t_word> wb = b.entries[j].words;
    std::stable_sort(wa.begin(), wa.end(), byText);
    std::stable_sort(wb.begin(), wb.end(), byText);
    t_entry out{a.entries[i].pys, {}};
    size_t x = 0;
    size_t y = 0;
    while (x < wa.size() || y < wb.size()) {
      const int wc = x >= wa.size() ? 1 : y >= wb.size() ? -1 : ComparePWord(wa[x], wb[y]);
      if (wc < 0) {
        t_word w = wa[x++];
        w.time = MoveTime(w.time, ta, tc);
        out.words.push_back(std::move(w));
      } else if (wc > 0) {
        t_word w = wb[y++];
        w.time = MoveTime(w.time, tb, tc);
        if (flag) w.flags = 0;
        out.words.push_back(std::move(w));
      } else {
        // A word on both sides keeps A's text and takes the larger count and the later moved time;
        // its flags are combined unless flag is set, when A's stay.
        t_word w = wa[x];
        const t_word& o = wb[y];
        w.count = std::max(wa[x].count, o.count);
        if (!flag) w.flags = CombineFlags(wa[x].flags, o.flags);
        w.time = std::max(MoveTime(wa[x].time, ta, tc), MoveTime(o.time, tb, tc));
        out.words.push_back(std::move(w));
        ++x;
        ++y;
      }
    }
    keep(std::move(out));
    ++i;
    ++j;
  }
  // B counts 2 bytes more than the pinyin length for each entry, as the header rule asks; the
  // magic and word data size keep what Reset set when the header was made.
  c.header.pyCount = static_cast<int32_t>(c.entries.size());
  c.header.wordCount = wordsOut;
  c.header.pyBytes = pyBytes + 2 * static_cast<int32_t>(c.entries.size());
  c.header.freqSum = sum;
  return true;
}

// Writes the header, a zero count for an empty name table, then each entry and its words in the
// order LoadPys reads them.
bool t_UDFmerger::WriteToFile(t_error& err, const t_file& c, const t_path& path) {
  t_fileBufferWrite out;
  if (!c.header.Write(err, out) || !out.WriteInt(err, 0)) return false;
  for (const t_entry& e : c.entries) {
    if (!out.WriteDword(err, static_cast<unsigned int>(e.words.size())) || !out.WriteLstr(err, e.pys.data()))
      return false;
    for (const t_word& w : e.words) {
      if (!out.WriteLstr(err, w.text.data()) || !out.WriteWord(err, w.count) || !out.WriteWord(err, w.flags) ||
          !out.WriteDword(err, w.time))
        return false;
    }
  }
  if (!out.Close(err, path)) return err << u"回写合并后的用户词库失败";
  return true;
}

// The two size arguments are not used. Returns 0, or -3 or -4 when A or B cannot be read, -5 for a
// failed merge and -6 for a failed write.
int t_UDFmerger::Merge(t_error& err, t_byteStreamRead& inA, unsigned int, t_byteStreamRead& inB, unsigned int,
                       const t_path& c, bool flag) {
  t_file a;
  if (!a.header.Read(err, inA) || a.header.magic != c_magicV1 || a.header.pyCount < 0 || a.header.wordCount < 0)
    return -3;
  if (!SkipPyMap(err, inA) || !LoadPys(err, inA, a)) return -3;
  t_file b;
  if (!b.header.Read(err, inB) || b.header.pyCount < 0 || b.header.wordCount < 0) return -4;
  if (!SkipPyMap(err, inB) || !LoadPys(err, inB, b)) return -4;
  // Only B is sorted; A's entries are merged in their file order.
  std::stable_sort(b.entries.begin(), b.entries.end(),
                   [](const t_entry& x, const t_entry& y) { return ComparePLstr(x.pys.data(), y.pys.data()) < 0; });
  t_file out;
  if (!MergeInMem(a, b, out, flag)) return -5;
  if (!WriteToFile(err, out, c)) return -6;
  // On success err is left without an error.
  err.Reset();
  return 0;
}

int t_UDFmerger::Merge(t_error& err, const t_path& a, const t_path& b, const t_path& c, bool flag) {
  // -1 and -2: file A or file B does not exist.
  if (!a.FileExists()) return -1;
  if (!b.FileExists()) return -2;
  t_fileBufferRead ra;
  if (!ra.Open(err, a, nullptr, t_fileBufferRead::e_wholeFile)) return -3;
  t_fileBufferRead rb;
  if (!rb.Open(err, b, nullptr, t_fileBufferRead::e_wholeFile)) return -4;
  return Merge(err, ra, ra.GetFileSize(), rb, rb.GetFileSize(), c, flag);
}
