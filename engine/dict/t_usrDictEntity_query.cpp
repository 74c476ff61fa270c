// Queries and learning of t_usrDictEntity: the two halves of the image
// presented as one dictionary.
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_minorUsrDict.h"
#include "dict/t_usrDictEntity.h"

using namespace n_usrDict;

bool t_usrDictEntity::bIsLegalChar(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0x3400 && c <= 0x4DB7 && c != 0x4DB5) || (c >= 0xE817 && c <= 0xE863) ||
         (c >= 0x2E80 && c <= 0x2FDF) || c == 0xF979 || c == 0x3007;
}

// Searches the minor block area first. With no match there, the major part's index is returned
// unchanged. With a match, the block index is shifted by the gateway so that later calls can tell
// which half a position is in: gateway 5000 and block 3 give 5003. longer is set when either half
// holds a longer pinyin; the major part is asked only when the minor area has not already said so.
int32_t t_usrDictEntity::MatchPrefix(t_lockerMemSharable& lock, const unsigned char* pys, bool& longer) {
  longer = false;
  unsigned char* image = Image(lock);
  if (image == nullptr || pys == nullptr) return -1;
  t_UDHeaderMgr mgr(image);
  const t_majorUsrDict major(&mgr);
  const t_minorUsrDict minor(&mgr);
  const int32_t block = minor.MatchPrefix(pys, longer);
  bool majorLonger = false;
  if (block < 0) {
    const int32_t index = major.MatchPrefix(0, major.GetPysCounter() - 1, pys, majorLonger);
    longer = longer || majorLonger;
    return index;
  }
  if (!longer) {
    major.MatchPrefix(0, major.GetPysCounter() - 1, pys, majorLonger);
    longer = majorLonger;
  }
  return mgr.GetGateWay() + block;
}

// Splits pos at the gateway. For example, gateway 5000 and pos 6024 give block 1024, which is past
// the 1,024 blocks, so the result is null.
const unsigned char* t_usrDictEntity::GetPysLstr(t_lockerMemSharable& lock, int32_t pos) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return nullptr;
  t_UDHeaderMgr mgr(image);
  if (pos < mgr.GetGateWay()) return t_majorUsrDict(&mgr).GetPysLstr(pos);
  const int32_t block = pos - mgr.GetGateWay();
  if (block >= c_minorBlocks) return nullptr;
  return t_minorUsrDict(&mgr).GetPyLstr(block);
}

// The caller's BWord setting is copied into the entity's normaliser before any frequency is read.
// Returns -1 when no image is loaded.
int t_usrDictEntity::GetWord(t_lockerMemSharable& lock, const t_usrFreqer& caller, int32_t pos, int32_t* ids,
                             uint16_t* flags, int32_t* freqs, int max) {
  m_freqer.SetBWord(caller.GetBWord());
  unsigned char* image = Image(lock);
  if (image == nullptr) return -1;
  t_UDHeaderMgr mgr(image);
  const t_majorUsrDict major(&mgr);
  if (pos < mgr.GetGateWay()) return major.GetWord(m_freqer, pos, ids, flags, freqs, max);
  const t_minorUsrDict minor(&mgr);
  const int32_t block = pos - mgr.GetGateWay();
  int n = minor.GetWord(m_freqer, block, ids, flags, freqs, max);
  int32_t index = -1;
  // A minor position lists the minor words first, then fills what room is left of max with the
  // same pinyin's words from the major part, so one pinyin's words from both halves come back
  // together.
  if (n < max && major.Search(minor.GetPyLstr(block), index, 0, major.GetPysCounter() - 1))
    n += major.GetWord(m_freqer, index, ids + n, flags + n, freqs + n, max - n);
  return n;
}

// Word ids split at the gateway just as positions do.
const unsigned char* t_usrDictEntity::GetWordLstr(t_lockerMemSharable& lock, int32_t id) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return nullptr;
  t_UDHeaderMgr mgr(image);
  if (id < mgr.GetGateWay()) return t_majorUsrDict(&mgr).GetWordLStr(id);
  return t_minorUsrDict(&mgr).GetWordLstr(id - mgr.GetGateWay());
}

// The major part fills the arrays first, and the minor area gets the rest of max at the offset n.
// The result is the total of both.
int t_usrDictEntity::GetLongPys(t_lockerMemSharable& lock, const unsigned char* pys, int32_t* ids,
                                const unsigned char** pyLstrs, int max) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return 0;
  t_UDHeaderMgr mgr(image);
  const int n = t_majorUsrDict(&mgr).GetLongPys(pys, ids, pyLstrs, max);
  return n + t_minorUsrDict(&mgr).GetLongPys(pys, ids + n, pyLstrs + n, max - n);
}

// Still returns true when no image is loaded, with exists false. The minor area is asked only when
// the major part lacks the word, and id comes from whichever half found it.
bool t_usrDictEntity::WordExists(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word,
                                 bool& exists, int32_t& id) {
  exists = false;
  unsigned char* image = Image(lock);
  if (image == nullptr) return true;
  t_UDHeaderMgr mgr(image);
  exists = t_majorUsrDict(&mgr).WordExists(pys, word, id) || t_minorUsrDict(&mgr).WordExists(pys, word, id);
  return true;
}

namespace {

// A pinyin of 1 to 64 non-negative ids.
bool IsStorablePys(const unsigned char* pys) {
  if (pys == nullptr) return false;
  const int len = n_lstring::GetLen(pys);
  // The length is in bytes: it must be even and from 2 to 128, so 6 bytes hold 3 ids.
  if (len <= 0 || len > c_maxPyBytes || len % 2 != 0) return false;
  for (int i = 0; i < len / 2; ++i)
    if (static_cast<int16_t>(n_lstring::UnitAt(pys, i)) < 0) return false;
  return true;
}

}  // namespace

// Checks run in order: loaded image, non-empty word, at most 64 units, storable pinyin, legal
// characters. The image is marked dirty before Apply, even when the add then finds no room.
bool t_usrDictEntity::LearnChecked(t_error& err, t_lockerMemSharable& lock, e_op op, const unsigned char* pys,
                                   const char16_t* word, uint16_t flags, bool* full) {
  if (full != nullptr) *full = false;
  unsigned char* image = Image(lock);
  if (image == nullptr) return err << u"用户词库尚未初始化";
  if (word == nullptr || word[0] == 0) return err << u"将要学习的词汇为空";
  const size_t units = crt_wcslen(word);
  if (units > static_cast<size_t>(c_maxWordUnits)) return err << u"将要学习的词汇过长";
  if (!IsStorablePys(pys)) return err << u"将要学习的词汇拼音无效";
  for (size_t i = 0; i < units; ++i)
    if (!bIsLegalChar(word[i])) return err(u"将要学习的词汇中含有非法字符(%c)", word[i]);
  t_UDHeaderMgr mgr(image);
  mgr.SetDirty();
  // Copies the pinyin lstring whole: its 2-byte length field plus GetLen bytes.
  t_change change{op, flags, std::basic_string<unsigned char>(pys, static_cast<size_t>(n_lstring::GetLen(pys)) + 2),
                  std::u16string(word, units)};
  if (Apply(mgr, change) == e_applied::full) {
    if (full != nullptr) *full = true;
    return err << u"用户词库小结构满了，学词失败：";
  }
  // Only a change that fitted joins the journal, so a reload caused by another process's save
  // plays it again.
  m_journal.push_back(std::move(change));
  return true;
}

bool t_usrDictEntity::Add(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys, const char16_t* word,
                          uint16_t flags, bool* full) {
  return LearnChecked(err, lock, e_op::add, pys, word, flags, full);
}

bool t_usrDictEntity::AddFromiCloud(t_error& err, t_lockerMemSharable& lock, const unsigned char* pys,
                                    const char16_t* word, bool* full) {
  return LearnChecked(err, lock, e_op::addCloud, pys, word, 0, full);
}

// Takes the word as an lstring and rebuilds it unit by unit. Unlike learning, it does not check
// characters.
bool t_usrDictEntity::Forget(t_lockerMemSharable& lock, e_op op, const unsigned char* pys, const unsigned char* word) {
  unsigned char* image = Image(lock);
  if (image == nullptr || pys == nullptr || word == nullptr) return false;
  const int len = n_lstring::GetLen(pys);
  const int units = n_lstring::GetTcharLen(word);
  if (len <= 0 || len > c_maxPyBytes || units <= 0 || units > c_maxWordUnits) return false;
  t_UDHeaderMgr mgr(image);
  mgr.SetDirty();
  std::u16string text;
  for (int i = 0; i < units; ++i) text.push_back(n_lstring::UnitAt(word, i));
  t_change change{op, 0, std::basic_string<unsigned char>(pys, static_cast<size_t>(len) + 2), std::move(text)};
  // A deletion of a word the image lacks returns false and adds nothing to the journal, though the
  // image is already marked dirty.
  if (Apply(mgr, change) != e_applied::done) return false;
  m_journal.push_back(std::move(change));
  return true;
}

bool t_usrDictEntity::Delete(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word) {
  return Forget(lock, e_op::remove, pys, word);
}

bool t_usrDictEntity::DeleteOneAddress(t_lockerMemSharable& lock, const unsigned char* pys, const unsigned char* word) {
  return Forget(lock, e_op::removeOne, pys, word);
}

bool t_usrDictEntity::BeFull(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return false;
  t_UDHeaderMgr mgr(image);
  return t_minorUsrDict(&mgr).Full();
}

int32_t t_usrDictEntity::GetWordNum(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return 0;
  t_UDHeaderMgr mgr(image);
  // Words carrying the bad mark found at load are subtracted: 900 major + 20 minor - 5 rubbish
  // gives 915.
  return t_majorUsrDict(&mgr).GetWordCounter() + t_minorUsrDict(&mgr).GetWordCounter() - mgr.GetHeader()->rubbish;
}

int32_t t_usrDictEntity::GetWordNumNoAuto(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  if (image == nullptr) return 0;
  t_UDHeaderMgr mgr(image);
  t_error err;
  const int32_t a = t_majorUsrDict(&mgr).UserWordNum(err);
  const int32_t b = t_minorUsrDict(&mgr).UserWordNum(err);
  // A negative count from a half is treated as a failure and leaves that half out. When both fail
  // the result is 0, and err is dropped.
  if (a >= 0 && b >= 0) return a + b;
  if (a >= 0) return a;
  return b >= 0 ? b : 0;
}

uint32_t t_usrDictEntity::FreqSum(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  return image != nullptr ? t_UDHeaderMgr(image).GetFreqSum() : 0;
}

uint32_t t_usrDictEntity::PseudoTime(t_lockerMemSharable& lock) {
  unsigned char* image = Image(lock);
  return image != nullptr ? t_UDHeaderMgr(image).GetPseudoTime() : 0;
}

int32_t t_usrDictEntity::GetAvgFreq(t_lockerMemSharable& lock) {
  const int32_t words = GetWordNum(lock);
  if (words <= 0) return 1;
  // Integer division, never below 1: a sum of 9150 over 915 words gives 10, and GetMaxFreq is then
  // 170. With no words the result is 1.
  const int32_t q = static_cast<int32_t>(FreqSum(lock) / static_cast<uint32_t>(words));
  return q < 1 ? 1 : q;
}

void t_usrDictEntity::InitFreqer(t_lockerMemSharable& lock, uint8_t ratio) {
  // All three values are read from the live image as it is now, so the normaliser reflects the
  // last load and what was learned since.
  m_freqer.Init(PseudoTime(lock), GetAvgFreq(lock), GetMaxFreq(lock), ratio);
}
