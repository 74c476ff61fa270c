/*
 * Builds and serves the punctuation table image. Load fills a private t_data from the user's
 * punctures.ini, else the system one, through ExternalLoadIni. CBUpdate copies that image into the
 * shared block under the process mutex, and Convert looks keys up in the block. Create has to run
 * first, because CBUpdate refuses to work while the block is invalid. Each read of the block goes
 * through GetData while the caller holds a shared-memory lock.
 */
#include "auxdict/t_puncture.h"

#include <cstring>
#include <memory>

#include "auxdict/n_auxFolders.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/t_iniParser.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"

namespace {

constexpr const char16_t* c_punctureBlockBase = n_crossProcessNames::c_punctuationBlock;
// Size, in units, of each of the three decode buffers that ExternalLoadIni passes to ApDecode.
constexpr int c_decodeUnits = 1024;

// Copies at most c_textUnits - 1 units of text and terminates the field.
void CopyText(char16_t* field, const char16_t* text) {
  int i = 0;
  for (; text != nullptr && text[i] != 0 && i < t_puncture::c_textUnits - 1; ++i) field[i] = text[i];
  // A null text leaves an all-zero field. This loop clears every unit past the copy, so no units
  // from an earlier key survive and the last unit is 0, as GetString requires.
  for (; i < t_puncture::c_textUnits; ++i) field[i] = 0;
}

// A key from its letter-pair encoding: one or two bytes, low byte first.
bool DecodeKey(const char16_t* name, char16_t& key) {
  unsigned char bytes[4] = {};
  // Decodes into a four-byte buffer and keeps only one or two decoded bytes; GetN then joins them
  // into one code unit.
  const int n = n_commonFunc::ApDecode(bytes, sizeof bytes, name);
  if (n < 1 || n > 2) return false;
  key = static_cast<char16_t>(n_byteCoding::GetN(bytes, static_cast<std::size_t>(n)));
  // A key of 0 is refused because 0 marks a free item.
  return key != 0;
}

}  // namespace

void t_puncture::t_data::t_item::Init(char16_t k, const char16_t* halfText, const char16_t* fullText) {
  key = k;
  CopyText(half, halfText);
  CopyText(full, fullText);
}

const char16_t* t_puncture::t_data::t_item::GetString(bool fullWidth) const {
  const char16_t* text = fullWidth ? full : half;
  // A field whose last unit is not 0 holds no terminated text, so it gives null instead of being
  // read past its end.
  return text[c_textUnits - 1] == 0 ? text : nullptr;
}

const char16_t* t_puncture::t_data::Convert(char16_t key, bool fullWidth) const {
  // Scans all 34 items in order. The first item holding the key decides, and a key with no item
  // gives null.
  for (const t_item& item : items)
    if (item.key == key) return item.GetString(fullWidth);
  return nullptr;
}

void t_puncture::t_data::AddPuncture(char16_t key, const char16_t*, const char16_t* halfText,
                                     const char16_t* fullText) {
  for (t_item& item : items) {
    // Items fill from the front and are cleared only all together, so the first free or matching
    // item is the right one. A repeated key overwrites its texts in place, and a 35th distinct key
    // is dropped.
    if (item.key == 0 || item.key == key) {
      item.Init(key, halfText, fullText);
      return;
    }
  }
}

t_puncture* punctureSingleton() { return &t_singleton<t_puncture>::Get(); }

t_puncture::t_puncture() : t_versionReg::t_interface(t_versionReg::vrPuncture) {}

bool t_puncture::Create(t_error& err) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  char16_t name[t_versionReg::c_nameUnits];
  // CreateMem gets the held shared-memory lock. The block is made only when m_block is not yet
  // valid, and a block smaller than t_data counts as failure.
  if (!m_mutex.Create(err, c_szNameMutexProc) ||
      t_interface::MakeFilemapName(name, t_versionReg::c_nameUnits, c_punctureBlockBase, 0) < 0 ||
      (!m_block.IsValid() && !m_block.CreateMem(err, lock, name, sizeof(t_data), false)) ||
      m_block.GetSize() < sizeof(t_data))
    return err << u"标点配置初始化失败";
  return t_error::SUCCEED();
}

const t_puncture::t_data* t_puncture::GetData(t_lockerMemSharable& lock) const {
  // A block smaller than one image yields null, which callers treat as an empty table.
  if (m_block.GetSize() < sizeof(t_data)) return nullptr;
  return static_cast<const t_data*>(m_block.GetBasePtr(lock));
}

bool t_puncture::CBUpdate(t_error& err, int32_t newVersion, bool) {
  if (!m_block.IsValid()) return err << u"t_puncture::CBUpdate失败";
  t_mutex::t_locker procLock;
  // The process mutex is held for the whole update, so only one process at a time checks the
  // version and rewrites the block.
  if (!procLock.Lock(err, m_mutex)) return err << u"t_puncture::CBUpdate失败";
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << u"t_puncture::CBUpdate失败";
    const t_data* current = GetData(lock);
    // When the block already carries this format stamp and serial, the image is current and no
    // file is read.
    if (current != nullptr && current->CheckVersion(c_formatStamp, static_cast<uint32_t>(newVersion)))
      return t_error::SUCCEED();
  }
  // The new image is built in private memory while only the process mutex is held, so file reading
  // never holds the shared-memory lock. It is zeroed so that every free item has key 0.
  auto fresh = std::make_unique<t_data>();
  std::memset(fresh.get(), 0, sizeof(t_data));
  Load(*fresh, c_formatStamp, static_cast<uint32_t>(newVersion));

  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"t_puncture::CBUpdate失败";
  // The whole image is replaced in one copy under the shared-memory lock, so a reader holding that
  // lock sees either the old table or the new one.
  std::memcpy(m_block.GetBasePtr(lock), fresh.get(), sizeof(t_data));
  m_block.SetInited(lock, 1);
  return t_error::SUCCEED();
}

void t_puncture::Load(t_data& data, int32_t formatStamp, uint32_t version) {
  t_error err;
  const t_path user = t_userHooks::GetUserFile(c_szFilename);
  bool loaded = false;
  // A user file that exists but fails to load is moved away, and the items it partly filled are
  // cleared before the system file is tried.
  if (!user.IsEmpty() && user.FileExists()) {
    loaded = ExternalLoadIni(err, user, data);
    if (!loaded) {
      user.DeleteAndBackup(err);
      std::memset(data.items, 0, sizeof data.items);
    }
  }
  // The shipped file is read as it is; a bad one is never moved away.
  if (!loaded) {
    const t_path system = n_auxFolders::SystemFile(c_szFilename);
    // An empty system path or a failed load leaves no items. The error goes into the local err,
    // which Load does not pass back.
    if (system.IsEmpty() || !ExternalLoadIni(err, system, data)) {
      std::memset(data.items, 0, sizeof data.items);
      err << u"加载标点配置失败";
    }
  }
  // Current even when no file could be read, until the serial moves again.
  data.stamp = formatStamp;
  data.version = version;
}

bool t_puncture::ExternalLoadIni(t_error& err, const t_path& path, t_data& data) {
  t_iniParser ini;
  // The file is parsed with code page 936. A missing [version] section, or a main value other than
  // "1", rejects the whole file.
  if (!ini.Parse(err, path, 936)) return err << u"解析标点配置文件失败: " << path.sz();
  t_iniParser::Section* version = ini.GetSection(u"version");
  if (version == nullptr) return err << u"标点配置文件格式错误：缺少域[version]" << u"加载标点配置失败：" << path.sz();
  const char16_t* main = ini.GetKeyValue(version, u"main");
  if (main == nullptr || crt_wcscmp(main, u"1") != 0)
    return err << u"标点配置文件格式错误：版本不正确" << u"加载标点配置失败：" << path.sz();

  t_iniParser::SectionMap* sections = ini.GetSections();
  // A file with only its version section loads as an empty table and still counts as success.
  if (sections == nullptr) return t_error::SUCCEED();
  // The three decode buffers are allocated once and reused for every section.
  auto name = std::make_unique<char16_t[]>(c_decodeUnits);
  auto half = std::make_unique<char16_t[]>(c_decodeUnits);
  auto full = std::make_unique<char16_t[]>(c_decodeUnits);
  for (int i = 0; i < sections->order.size(); ++i) {
    const char16_t* sectionName = sections->order[i];
    char16_t key = 0;
    // Sections are taken in file order. Those starting with ';', and those whose names do not
    // decode to a nonzero key, are skipped.
    if (sectionName == nullptr || sectionName[0] == u';' || !DecodeKey(sectionName, key)) continue;
    t_iniParser::Section* section = ini.GetSection(sectionName);
    if (section == nullptr) continue;
    const char16_t* n = ini.GetKeyValue(section, u"Name");
    const char16_t* h = ini.GetKeyValue(section, u"ChHalf");
    const char16_t* f = ini.GetKeyValue(section, u"ChFull");
    // A section lacking any of the three values, or with a value that fails to decode, is skipped
    // without failing the file.
    if (n == nullptr || h == nullptr || f == nullptr ||
        n_commonFunc::ApDecode(name.get(), c_decodeUnits, n) == nullptr ||
        n_commonFunc::ApDecode(half.get(), c_decodeUnits, h) == nullptr ||
        n_commonFunc::ApDecode(full.get(), c_decodeUnits, f) == nullptr)
      continue;
    // A later section with the same key replaces the texts of an earlier one.
    data.AddPuncture(key, name.get(), half.get(), full.get());
  }
  return t_error::SUCCEED();
}

const char16_t* t_puncture::Convert(t_lockerMemSharable& lock, char16_t key, bool fullWidth, bool pairQuotes) {
  // The pairing state toggles before the table is consulted, even when the block is missing. The
  // first quote keeps its key, and the second looks up the key with c_quoteBit set: 0x22 becomes
  // 0xA2 for the double quote.
  if (pairQuotes && (key == u'"' || key == u'\'')) {
    bool& state = key == u'"' ? m_doubleQuote : m_singleQuote;
    const bool wasOpen = state;
    state = !state;
    if (wasOpen) key = static_cast<char16_t>(key | c_quoteBit);
  }
  const t_data* data = GetData(lock);
  return data == nullptr ? nullptr : data->Convert(key, fullWidth);
}
