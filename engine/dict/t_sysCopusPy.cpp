/*
 * Checks a pinyin table image and keeps pointers into it for the header, records, unigram and
 * bigram tables and the optional spell-model block. Attach maps the file and hands the bytes to
 * AttachMemory, which runs the same checks on any image. Reset clears every pointer before each
 * attach, and the pointers are set in file order as their checks pass, so a failure keeps only the
 * sections already accepted. Look-ups read those pointers and answer null, -1 or c_noModelValue
 * when a section is missing.
 */
#include "dict/t_sysCopusPy.h"

#include <cassert>
#include <cstring>

#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"
#include "dict/t_pyCommonFunc.h"

namespace {

constexpr const char16_t* c_copusPyMapName = n_crossProcessNames::c_pinyinListMap;

}  // namespace

t_sysCopusPy::~t_sysCopusPy() = default;

t_sysCopusPy& t_sysCopusPy::Instance() {
  return t_singleton<t_sysCopusPy, e_singletonLife::untilDestroy>::Get([] { return new t_sysCopusPy(); });
}

void t_sysCopusPy::Reset() {
  m_header = nullptr;
  m_records = nullptr;
  m_ugm = nullptr;
  m_bgm = nullptr;
  m_spellModel = nullptr;
  m_spellModelEnd = nullptr;
}

bool t_sysCopusPy::Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path) {
  // Reset comes before Destroy so no pointer from an earlier attach outlives the mapping it points
  // into.
  Reset();
  m_map.Destroy();
  if (!m_map.OpenFile(err, lock, path, c_copusPyMapName)) return false;
  if (AttachMemory(err, m_map.GetBasePtr(), m_map.GetLength(), path)) return true;
  // m_header is set only after the records pass, so a unigram or bigram failure keeps the mapping
  // alive for them; any earlier failure unmaps the file.
  if (m_header == nullptr) m_map.Destroy();
  return false;
}

bool t_sysCopusPy::AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name) {
  using H = t_pyBinHeader;
  Reset();
  const auto* base = static_cast<const unsigned char*>(data);
  if (base == nullptr || length < sizeof(H)) return err << u"拼音表文件(" << name << u")长度不足";
  const auto* header = reinterpret_cast<const H*>(base);
  if (header->magic != H::c_magic || header->count <= 0 || header->size != H::calcPyBinSize(header->count))
    return err << u"拼音表文件(" << name << u")头部数据错误(" << header->magic << u":" << header->count << u":"
               << header->size << u")";
  // The sections are fixed, so a table holds exactly their records; the
  // spell-model block is never read and may be missing.
  if (header->count != t_pyBinStaticInfo::c_recordCount)
    return err << u"拼音表文件(" << name << u")音节数错误(" << header->count << u")";
  // This offset lies past the header, records and both model tables, so every read below stays
  // inside the image; only the spell-model block may be cut short.
  if (length < static_cast<uint64_t>(H::CalcSpellModelOffset(header->count)))
    return err << u"拼音表文件(" << name << u")长度不足";
  const auto* records = reinterpret_cast<const t_pyBinRecord*>(base + H::c_headerSize);
  if (!t_pyCommonFunc::CheckRecords(records)) return err << u"拼音表文件(" << name << u")音节数据错误";

  // Records are published before the model checks, so a bad model table still leaves Sz and Id
  // working.
  m_header = header;
  m_records = records;
  const auto* ugm = reinterpret_cast<const uint16_t*>(base + H::CalcPyUgmOffset(header->count));
  // A zero at either end rejects the table and leaves m_ugm null; the bigram table is then never
  // read, so m_bgm stays null too.
  if (ugm[0] == 0 || ugm[H::c_ugmEntries - 1] == 0) return err << u"拼音表的一元概率数据错误";
  m_ugm = ugm;
  const auto* bgm = reinterpret_cast<const uint16_t*>(base + H::CalcPyBgmOffset(header->count));
  if (bgm[0] == 0 || bgm[H::c_bgmEntries - 1] == 0) return err << u"拼音表的二元概率数据错误";
  m_bgm = bgm;
  // The spell-model block is kept only when the whole declared size is present; a shorter image
  // leaves both of its pointers null.
  if (length >= static_cast<uint64_t>(H::calcPyBinSize(header->count))) {
    m_spellModel = base + H::CalcSpellModelOffset(header->count);
    m_spellModelEnd = base + H::calcPyBinSize(header->count);
  }
  return true;
}

const char16_t* t_sysCopusPy::Sz(int16_t id) const {
  if (id < 0 || id >= Count()) return nullptr;
  return m_records[id].text;
}

int16_t t_sysCopusPy::Id(const char16_t* text) const {
  int16_t id = -1;
  if (m_records == nullptr || !t_pyCommonFunc::GetPyId(text, id, m_records, Count())) return -1;
  return id;
}

int16_t t_sysCopusPy::IdEng(char16_t ch) {
  // Letters are numbered after the syllables with case folded, so 'c' and 'C' both give 413 + 2 =
  // 415.
  if (ch >= u'a' && ch <= u'z') return static_cast<int16_t>(413 + (ch - u'a'));
  if (ch >= u'A' && ch <= u'Z') return static_cast<int16_t>(413 + (ch - u'A'));
  return -1;
}

bool t_sysCopusPy::MakeEngLstrPys(const unsigned char* text, unsigned char* out) const {
  // An odd trailing byte is dropped: a 5-byte text gives 4 bytes and two ids. A unit that is not a
  // letter is stored as -1, i.e. 0xFFFF.
  const int bytes = n_lstring::GetCBLen(text) & ~1;
  n_lstring::SetLen(out, bytes);
  for (int i = 0; i < bytes / 2; ++i) {
    const int16_t id = IdEng(n_lstring::UnitAt(text, i));
    n_byteCoding::Set16(n_lstring::GetBase(out) + 2 * i, static_cast<uint16_t>(id));
  }
  return true;
}

uint16_t t_sysCopusPy::GetUgm(int16_t id) const {
  assert(t_pyCommonFunc::IsHzPyArc(id));
  // A disabled or missing table answers c_noModelValue instead of reading through a null pointer.
  return m_ugm != nullptr ? m_ugm[id] : c_noModelValue;
}

uint16_t t_sysCopusPy::GetBgm(int16_t a, int16_t b) const {
  assert(t_pyCommonFunc::IsHzPyArc(a) && t_pyCommonFunc::IsHzPyArc(b));
  return m_bgm != nullptr ? m_bgm[t_pyBinHeader::CalcPyBgmIndex(a, b)] : c_noModelValue;
}

void t_sysCopusPy::PrintPys(FILE* stream, const unsigned char* pys) const {
  const int n = n_lstring::GetCBLen(pys) / 2;
  for (int i = 0; i < n; ++i) {
    const char16_t* text = Sz(n_byteCoding::GetS16(n_lstring::GetBase(pys) + 2 * i));
    // The first text is printed bare and each later one after an apostrophe; an id outside the
    // table prints as empty text but keeps its apostrophe.
    crt_fwprintf(stream, i == 0 ? u"%s" : u"'%s", text != nullptr ? text : u"");
  }
}

bool t_sysCopusPy::AnalysisPyLetter(bool table[27][27]) const {
  std::memset(table, 0, sizeof(bool) * 27 * 27);
  // An unattached table leaves the whole table false and still reports success.
  if (m_records == nullptr) return true;
  constexpr int boundary = 26;
  // Only syllable records are scanned, so letter ids add nothing. Row and column 26 stand for the
  // syllable boundary: "an" sets [26][0], [0][13] and [13][26].
  for (int id = 0; id < t_pyBinStaticInfo::c_syllableCount; ++id) {
    const char16_t* t = m_records[id].text;
    int previous = boundary;
    for (; *t != 0; ++t) {
      const int letter = *t - u'a';
      table[previous][letter] = true;
      previous = letter;
    }
    table[previous][boundary] = true;
  }
  return true;
}
