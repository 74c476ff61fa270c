/*
 * Serves custom phrases from a flat image held in a process-private shared-memory block. Each
 * rebuild reads the system, extension and user phrase files through t_abbrLoader, fills a new
 * block, then swaps it in under the memory lock. Lookups binary-search the image's sorted offset
 * table for the typed text and walk that trigger's record, expanding "#" date phrases and cutting
 * display text. The results go either into a caller's t_phraseCand array or to a candidate sink as
 * fixed-position entries. The static helpers read, write and filter phrase files without touching
 * the image.
 */
#include "auxdict/t_abbrMap.h"

#include <cstring>
#include <string>

#include "auxdict/TimeConvertor.h"
#include "auxdict/n_auxFolders.h"
#include "auxdict/t_abbrLoader.h"
#include "auxdict/t_abbrParser.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/t_fileText.h"
#include "base/t_path.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"
#include "dict/i_candSink.h"
#include "dict/t_candEntry.h"
#include "users/UserEnv.h"
#include "users/envKeys.h"

namespace {

constexpr const char16_t* c_abbrBlockBase = n_crossProcessNames::c_phraseBlock;
constexpr const char16_t* c_userFile = u"Phrases.ini";
constexpr const char16_t* c_extFile = u"Phrases_ext.ini";

// Compares text with the zero-terminated trigger at record (16-bit units).
int CompareTrigger(const char16_t* text, const unsigned char* record) {
  // The text's terminator takes part, so a prefix sorts first: ab against abc meets 0 and c and
  // gives -1.
  for (;; ++text, record += 2) {
    const char16_t a = *text;
    const char16_t b = n_byteCoding::Get16(record);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// The SystemUserPhrase setting of the current engine user.
bool ReadSystemPhraseSwitch(t_error& err, bool& on) {
  ImmAutoBasePtr<t_env> env = t_env::GetCachedEnv();
  const std::uint32_t uid = t_userHooks::GetCurrentUserId();
  if (env.get() == nullptr || !GetEnv(err, *env, uid)) return false;
  on = env->GetValueBool(BOOL_SystemUserPhrase);
  return true;
}

// Reads one phrase file into the loader; a file that cannot be opened is
// passed over.
void LoadFile(t_abbrLoader& loader, const t_path& path, bool system) {
  t_error err;
  t_fileTextRead reader;
  // The loader's flag is set only for a file that opened, so a skipped file changes nothing.
  if (path.IsEmpty() || !t_abbrParser::Open(err, reader, path)) return;
  loader.SetLoadingSys(system);
  loader.LoadFromFile(reader);
}

// The expansion for now of a "#" phrase (the lstring after its "#") as a
// heap lstring; null when it expands to nothing or the heap is full.
const unsigned char* ExpandTime(t_heap& heap, const unsigned char* phrase) {
  // The phrase's units minus the leading #, copied into a terminated buffer for the convertor.
  const int units = n_lstring::GetTcharLen(phrase) - 1;
  auto* expr = static_cast<char16_t*>(heap.Malloc(2ul * (static_cast<unsigned long>(units) + 1)));
  if (expr == nullptr) return nullptr;
  for (int k = 0; k < units; ++k) expr[k] = n_lstring::UnitAt(phrase, k + 1);
  expr[units] = 0;
  TimeConvertor time;
  const char16_t* now = time.ConvertToNow(heap, expr);
  return now != nullptr ? heap.DupStrToLstr(now, static_cast<int>(crt_wcslen(now))) : nullptr;
}

}  // namespace

t_abbrMap* t_abbrMap::Instance() { return &t_singleton<t_abbrMap, e_singletonLife::untilDestroy>::Get(); }

t_abbrMap::t_abbrMap() : t_versionReg::t_interface(t_versionReg::vrPhrases) {}

bool t_abbrMap::Create(t_error&) {
  m_created = true;
  return t_error::SUCCEED();
}

bool t_abbrMap::CBUpdate(t_error& err, int32_t newVersion, bool) {
  char16_t name[t_versionReg::c_nameUnits];
  if (t_interface::MakeFilemapName(name, t_versionReg::c_nameUnits, c_abbrBlockBase, newVersion) < 0 ||
      !LoadData(err, name)) {
    // A failed rebuild drops the current image, so lookups then find no triggers.
    Destroy();
    return err << u"加载自定义短语失败";
  }
  return t_error::SUCCEED();
}

bool t_abbrMap::LoadData(t_error& err, const char16_t* blockName) {
  // Every process builds its own image from the phrase files: a block of
  // another process is never adopted.
  bool readSys = true;
  if (!ReadSystemPhraseSwitch(err, readSys)) return err << u"加载自定义短语失败";
  int added = 0;
  // User and extension files are always read; the system file follows the user setting.
  return ConstructFromFile(err, true, true, readSys, blockName, added);
}

bool t_abbrMap::ConstructFromFile(t_error& err, bool readUser, bool readExt, bool readSys, const char16_t* blockName,
                                  int& added) {
  added = 0;
  t_abbrLoader loader;
  // Later files win: the user's own file comes last.
  if (readSys) LoadFile(loader, n_auxFolders::SystemFile(c_userFile), true);
  if (readExt) LoadFile(loader, t_userHooks::GetUserFile(c_extFile), true);
  // The user's phrases are the only ones loaded without the system flag.
  if (readUser) LoadFile(loader, t_userHooks::GetUserFile(c_userFile), false);
  added = loader.GetPhraseCount();

  const unsigned long size = loader.CalcSize();
  // Leaves room below the 32-bit limit before the size is narrowed.
  if (size > UINT32_MAX - 64) return err << u"构造自定义短语索引数据时发生错误";
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"加载自定义短语数据时加内存锁失败";
  t_shareMem_t<t_lockerMemSharable> block;
  if (!block.CreateMem(err, lock, blockName, static_cast<uint32_t>(size), false, t_blockMode::processPrivate))
    return err << u"创建自定义短语filemap失败";
  auto* payload = static_cast<unsigned char*>(block.GetBasePtr(lock));
  // Fill refuses a block smaller than the computed size and checks what it wrote.
  if (payload == nullptr || !loader.Fill(payload, block.GetSize())) {
    block.Destroy();
    return err << u"构造自定义短语索引数据时发生错误";
  }
  block.SetInited(lock, 1);
  // The new image replaces the old one; the old block is released here.
  m_block.Swap(lock, block);
  // The payload pointer stays valid while m_block owns the new block.
  m_image = payload;
  m_imageSize = static_cast<uint32_t>(size);
  return t_error::SUCCEED();
}

void t_abbrMap::Destroy() {
  m_block.Destroy();
  m_image = nullptr;
  m_imageSize = 0;
}

// Zero without an image, which makes every lookup miss.
int t_abbrMap::Count() const { return m_image == nullptr ? 0 : n_byteCoding::GetS32(m_image); }

int32_t t_abbrMap::IdAt(int i) const { return n_byteCoding::GetS32(m_image + 4 + 4 * static_cast<long>(i)); }

const unsigned char* t_abbrMap::LPtrAt(int i) const { return m_image + IdAt(i); }

// Binary search over the offset table, relying on the ascending trigger order Fill wrote.
int t_abbrMap::MatchAbbr(const char16_t* text) const {
  if (text == nullptr) return -1;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = CompareTrigger(text, LPtrAt(mid));
    if (c == 0) return mid;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

int t_abbrMap::MakeCands(int index, t_heap& heap, int typedUnits, t_phraseCand* out, int max) const {
  if (index < 0 || index >= Count() || out == nullptr) return 0;
  // Step over the trigger units and their terminator to reach the phrase count.
  const unsigned char* p = LPtrAt(index);
  while (n_byteCoding::Get16(p) != 0) p += 2;
  p += 2;
  const int count = n_byteCoding::GetS16(p);
  p += 2;
  int made = 0;
  for (int i = 0; i < count && made < max; ++i) {
    const unsigned char* lstr = p;
    // Each phrase record begins as a byte length and the text, read as an lstring, followed by
    // position and flag, 5 + bytes in all.
    const int bytes = n_lstring::GetLen(lstr);
    const int units = bytes / 2;
    const int16_t position = n_byteCoding::GetS16(p + 2 + bytes);
    const bool system = (p[4 + bytes] & t_abbrLoader::c_flagSystem) != 0;
    p += 5 + bytes;

    // A date and time phrase ("#" and an expression) shows its expansion
    // for now; "#" alone, or an expression expanding to nothing, stays.
    const unsigned char* text = lstr;
    bool expanded = false;
    if (units > 1 && n_lstring::UnitAt(lstr, 0) == u'#') {
      if (const unsigned char* now = ExpandTime(heap, lstr)) {
        text = now;
        expanded = true;
      }
    }

    // The display text: the first line, at most c_showUnits units, and "…"
    // when anything was cut. An expansion has a length of its own: a date
    // pattern is longer than the date it gives.
    const int textUnits = expanded ? n_lstring::GetTcharLen(text) : units;
    const unsigned char* show = nullptr;
    int cut = -1;
    // The scan runs to c_showUnits inclusive so that reaching it counts as a cut: text exactly
    // c_showUnits long with no break gets no separate display text, while ab, line break, cd shows
    // ab and the ellipsis.
    for (int k = 0; k < textUnits && k <= c_showUnits; ++k) {
      const char16_t c = n_lstring::UnitAt(text, k);
      if (c == u'\r' || c == u'\n' || k == c_showUnits) {
        cut = k;
        break;
      }
    }
    if (cut >= 0) {
      auto* buf = static_cast<char16_t*>(heap.Malloc(2ul * (static_cast<unsigned long>(cut) + 1)));
      // A full heap ends the loop; the candidates made so far are returned.
      if (buf == nullptr) break;
      for (int k = 0; k < cut; ++k) buf[k] = n_lstring::UnitAt(text, k);
      buf[cut] = u'…';
      show = heap.DupStrToLstr(buf, cut + 1);
      if (show == nullptr) break;
    }

    t_phraseCand& c = out[made++];
    c.lstrCand = text;
    c.lstrShow = show;
    c.fixPos = position;
    c.cComp = typedUnits;
    // The phrase's place in the record, newest first.
    c.wordPower = i;
    // Expanded time phrases count as system ones whatever their file.
    c.realType = system || expanded ? c_realTypeSystem : c_realTypeUser;
    // Judged on the stored text, not the expansion.
    c.bWord = units > 1;
  }
  return made;
}

int t_abbrMap::ConvertAbbr(const char16_t* typed, t_heap& heap, t_phraseCand* out, int max) const {
  const int index = MatchAbbr(typed);
  if (index < 0) return 0;
  // The whole typed text is the composed length.
  return MakeCands(index, heap, static_cast<int>(crt_wcslen(typed)), out, max);
}

int t_abbrMap::PhraseCount(int index) const {
  if (index < 0 || index >= Count()) return 0;
  const unsigned char* p = LPtrAt(index);
  while (n_byteCoding::Get16(p) != 0) p += 2;
  return n_byteCoding::GetS16(p + 2);
}

int t_abbrMap::ConvertAbbr(const char16_t* typed, i_candSink& sink, t_heap& heap) const {
  const int index = MatchAbbr(typed);
  if (index < 0) return 0;
  const int count = PhraseCount(index);
  // One slot per phrase in the record, so MakeCands sees every phrase.
  auto* cands = static_cast<t_phraseCand*>(heap.Malloc(sizeof(t_phraseCand) * static_cast<unsigned long>(count)));
  if (cands == nullptr) return 0;
  const int made = MakeCands(index, heap, static_cast<int>(crt_wcslen(typed)), cands, count);
  int handled = 0;
  for (; handled < made; ++handled) {
    const t_phraseCand& c = cands[handled];
    t_candEntry* entry = heap.New<t_candEntry>();
    // Returns how many entries reached the sink; the rest are dropped when the heap runs out.
    if (entry == nullptr) break;
    entry->SetNoFreq();
    entry->SetCandShow(c.lstrCand, c.lstrShow);
    entry->m_bWord = c.bWord;
    entry->m_freqType = t_candEntry::e_freqFixPos;
    entry->m_fixPos = c.fixPos;
    entry->m_cComp = c.cComp;
    entry->m_sysFreq = c_sysFreq;
    entry->m_wordPower = c.wordPower;
    entry->m_realType = c.realType;
    bool deleted = false;
    sink.AddFixPosWord(entry, deleted);
  }
  return handled;
}

int t_abbrMap::ReadAbbrEntry(t_abbrEntry* entries, int max, const char16_t* path) {
  t_error err;
  t_fileTextRead reader;
  // A null or unreadable path gives zero entries rather than an error.
  if (path == nullptr || !t_abbrParser::Open(err, reader, t_path(path))) return 0;
  return t_abbrLoader::LoadFromFileToArray(reader, entries, max);
}

bool t_abbrMap::WriteAbbrEntry(const t_abbrEntry* entries, int count, const char16_t* path) {
  t_error err;
  return path != nullptr && t_abbrLoader::WriteBackFromArray(err, t_path(path), entries, count);
}

bool t_abbrMap::FiltData(t_error& err, const char16_t* phrasePath, const char16_t* filterPath) {
  const t_path phraseFile(phrasePath);
  t_fileTextRead phrases;
  if (!t_abbrParser::Open(err, phrases, phraseFile)) {
    // A missing phrase file has nothing to filter and counts as success; one that exists but will
    // not open is an error.
    if (!phraseFile.FileExists()) return t_error::SUCCEED();
    return err << u"无法打开自定义短语文件 " << phrasePath;
  }
  t_fileTextRead filterText;
  if (!t_abbrParser::Open(err, filterText, t_path(filterPath))) return err << u"无法打开自定义短语过滤数据";
  t_abbrLoader filter;
  // Only the active entries of the filter file are loaded.
  filter.LoadFromFile(filterText);
  t_abbrLoader kept;
  // Kept: every entry, active or not, that the filter does not hold with the same text and
  // position; the phrase file is then rewritten from it.
  kept.LoadFiltered(phrases, filter);
  return kept.WriteBack(err, phraseFile);
}
