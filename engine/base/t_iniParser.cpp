/*
 * Reads an INI text into the arena-backed section map and writes it back out, plain or as one
 * enciphered record. Parse clears the parser, then either streams the file through a text reader
 * or, when enciphered, reads the raw bytes, strips trailing line ends, decodes them and parses the
 * resulting text. ParseText keeps one current section: comments join its order or the top-level
 * order, headers switch it, and key lines are trimmed and stored through Section::push_back. Save
 * checks every row first, then walks the top-level order and each section's order, looking names
 * and keys up in the maps. Every string and container is placed in m_heap, so nothing is freed one
 * by one.
 */
#include "base/t_iniParser.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/ZVIniText.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/t_cryptText.h"
#include "base/t_file.h"
#include "base/t_fileText.h"

namespace {

// Size in bytes of each arena trunk (32,768); a larger request gets a trunk of its own.
constexpr unsigned long kHeapTrunkSize = 0x8000;

// Releases the malloc'ed buffers and the texts that t_cryptText's Decode and Encode return.
struct IniFreeDeleter {
  void operator()(void* p) const { free(p); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, IniFreeDeleter>;

// Copies text with its terminator; a null text gives null, so a failed copy can only be told apart
// when text was not null.
const char16_t* DupInHeap(t_heap* heap, const char16_t* text) {
  if (text == nullptr) return nullptr;
  return static_cast<const char16_t*>(heap->DupBin(text, (crt_wcslen(text) + 1) * sizeof(char16_t)));
}

// The entry must not be null; its first unit alone decides.
bool IsComment(const char16_t* entry) { return entry[0] == u';'; }

// White space inside a line: blank, tab and CR.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// Stops at the terminator, which is not a blank.
char16_t* SkipBlanks(char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Cuts blanks off the end of [start, end) and terminates the text there.
char16_t* TerminateTrimmed(char16_t* start, char16_t* end) {
  while (end > start && IsBlank(end[-1])) --end;
  *end = 0;
  // For "ab \t=" with end at '=', end backs up to the blank after 'b' and the zero lands there,
  // giving "ab".
  return start;
}

// Builds a T in a heap chunk; no destructor ever runs, and a full heap gives null.
template <typename T, typename... Args>
T* NewInHeap(t_heap* heap, Args&&... args) {
  void* p = heap->Malloc(sizeof(T));
  return p != nullptr ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

}  // namespace

// ---- Sequence, Section, SectionMap -------------------------------------------

bool t_iniParser::Sequence::SafeInsertAt(int position, const char16_t* text) {
  // A position equal to the size also appends, so with size 3 both position 3 and position 7 add
  // at index 3.
  if (position < 0 || position >= size()) return push_back(text);
  return insert(position, text);
}

t_iniParser::Section::Section(t_heap* h) : map(ParserAllocator(h)), order(ParserAllocator(h)), heap(h) {}

void t_iniParser::Section::erase(iterator it) {
  if (it == end()) return;
  // Read before the erase, which ends the iterator; the order holds this same pointer, stored by
  // push_back.
  const char16_t* key = it->m_key;
  map.erase(it);
  order.remove(key);
}

bool t_iniParser::Section::push_back(const char16_t* key, const char16_t* text, int position) {
  if (key == nullptr) return false;
  // A null text yields a null value, which is accepted.
  const char16_t* value = DupInHeap(heap, text);
  if (text != nullptr && value == nullptr) return false;
  if (auto* node = map.Lookup(key)) {
    // The old value stays in the arena until it is released.
    node->m_value = value;
    return true;
  }
  // Only a new key is copied, and this copy is the pointer shared by map and order.
  const char16_t* stored = DupInHeap(heap, key);
  if (stored == nullptr || map.insert(stored, value) == map.end()) return false;
  if (!order.SafeInsertAt(position, stored)) {
    // Undoes the map entry so map and order keep the same keys; the copies stay in the arena.
    map.remove(stored);
    return false;
  }
  return true;
}

t_iniParser::SectionMap::SectionMap(t_heap* h) : map(ParserAllocator(h)), order(ParserAllocator(h)), heap(h) {}

// ---- t_iniParser ---------------------------------------------------------------

t_iniParser::t_iniParser(bool enciphered) : m_heap(kHeapTrunkSize), m_enciphered(enciphered) {}

// Sections and their containers live in the heap and own nothing outside
// it, so releasing the heap releases everything.
t_iniParser::~t_iniParser() = default;

void t_iniParser::Destroy() {
  m_heap.DeallocAll();
  // The map lived in the released trunks; GetSections makes a new one on next use.
  m_sections = nullptr;
}

const char16_t* t_iniParser::Dup(const char16_t* text) { return DupInHeap(&m_heap, text); }

bool t_iniParser::Parse(t_error& err, const t_path& path, unsigned int codePage) {
  // Clearing first means a failed read leaves an empty parser rather than the old content.
  Destroy();
  if (!m_enciphered) {
    t_fileTextRead reader;
    if (!reader.Open(err, path, nullptr, codePage)) return err << u"无法打开ini文件";
    return ParseText(reader);
  }
  t_fileRead file;
  if (!file.Open(err, path)) return err << u"无法打开ini文件";
  const unsigned int size = file.GetSize();
  // One byte more than the file, for the zero written after the read.
  MallocPtr<unsigned char> data(static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + 1)));
  if (data == nullptr) return err << u"无法读取ini文件:分配内存失败";
  if (!file.Read(err, data.get(), size)) return err << u"无法读取ini文件";
  data.get()[size] = 0;
  if (!ParseMem(data.get(), size, codePage)) return err << u"无法解析ini文件";
  return t_error::SUCCEED();
}

// Unlike Parse, nothing is cleared here, so parsed lines merge into sections already present.
bool t_iniParser::ParseMem(const unsigned char* data, unsigned long size, unsigned int codePage) {
  if (!m_enciphered) return ParseMem_inner(data, size, codePage);
  while (size > 0 && (data[size - 1] == '\r' || data[size - 1] == '\n')) --size;
  if (size > 0x7FFFFFFF) return false;
  t_cryptText cipher(true);
  MallocPtr<unsigned char> plain(cipher.Decode(reinterpret_cast<const char*>(data), static_cast<int>(size)));
  if (plain == nullptr) return false;
  const auto* text = plain.get();
  // Only the bytes before the decoded text's first zero byte are parsed.
  return ParseMem_inner(text, strlen(reinterpret_cast<const char*>(text)), codePage);
}

bool t_iniParser::ParseMem_inner(const unsigned char* data, unsigned long size, unsigned int codePage) {
  // The reader's error text is dropped; callers see only false.
  t_error err;
  t_fileTextRead reader;
  if (!reader.LoadMem(err, data, size, codePage)) return false;
  return ParseText(reader);
}

bool t_iniParser::ParseText(t_fileTextRead& reader) {
  Section* current = nullptr;
  // Each line is the reader's writable text: terminators are written into it, and whatever is kept
  // is copied into the arena before the reader goes away.
  while (char16_t* line = reader.GetNextLineMutable(true)) {
    if (line[0] == 0) continue;
    if (line[0] == u';') {
      const char16_t* comment = Dup(TerminateTrimmed(line, line + crt_wcslen(line)));
      if (comment == nullptr) continue;
      if (current != nullptr) {
        current->order.push_back(comment);
      } else if (SectionMap* sections = GetSections()) {
        sections->order.push_back(comment);
      }
      continue;
    }
    if (line[0] == u'[') {
      // A bad header also ends the section before it: the key lines up to
      // the next good header belong nowhere.
      current = nullptr;
      // For "[ Main ]x" the name is "Main": blanks around it are cut and text after ']' is
      // ignored.
      char16_t* name = SkipBlanks(line + 1);
      char16_t* close = crt_wcschr(name, u']');
      if (close == nullptr) continue;
      TerminateTrimmed(name, close);
      // A repeated header returns the existing section, so its keys merge; "[ ]" leaves no current
      // section.
      if (name[0] != 0) current = AddSection(name, -1);
      continue;
    }
    char16_t* equals = crt_wcschr(line, u'=');
    // Lines without '=' and key lines outside any section are dropped.
    if (current == nullptr || equals == nullptr) continue;
    // For "  a b =  1 " the key is "a b" and the value "1".
    char16_t* key = TerminateTrimmed(SkipBlanks(line), equals);
    if (key[0] == 0) continue;
    char16_t* value = SkipBlanks(equals + 1);
    TerminateTrimmed(value, value + crt_wcslen(value));
    // A failed store is skipped and parsing goes on; a repeated key keeps the last value.
    current->push_back(key, value, -1);
  }
  // Lines that cannot be stored are skipped, so the result is always true.
  return true;
}

// True when every row Save writes stays one row: no section name, key,
// value or comment holds a line break (a NUL already ends the text).
bool t_iniParser::AllRowsFit() {
  if (m_sections == nullptr) return true;
  const Sequence& top = m_sections->order;
  for (int i = 0; i < top.size(); ++i) {
    if (IsComment(top[i])) {
      if (!ZVIniFitsOneRow(top[i])) return false;
      continue;
    }
    // An erased section keeps its place in the order but is not written.
    Section* section = GetSection(top[i]);
    if (section == nullptr) continue;
    if (!ZVIniFitsOneRow(top[i])) return false;
    for (int k = 0; k < section->order.size(); ++k) {
      const char16_t* item = section->order[k];
      if (IsComment(item)) {
        if (!ZVIniFitsOneRow(item)) return false;
        continue;
      }
      auto* node = section->map.Lookup(item);
      // Keys whose lookup fails are not written, so they are not checked.
      if (node != nullptr && (!ZVIniFitsOneRow(item) || !ZVIniFitsOneRow(node->m_value))) return false;
    }
  }
  return true;
}

// The enciphered form is always written in GBK; the code page argument is never read.
bool t_iniParser::Save(t_error& err, const t_path& path, unsigned int) {
  // The format has no escape: such text would forge rows, so nothing is
  // written and the file stays as it was.
  if (!AllRowsFit()) return err << u"保存ini文件失败:内容含有换行符";
  t_fileTextWrite writer;
  if (m_sections != nullptr) {
    const Sequence& top = m_sections->order;
    for (int i = 0; i < top.size(); ++i) {
      const char16_t* entry = top[i];
      if (IsComment(entry)) {
        writer << entry;
        writer.NewLine();
        continue;
      }
      Section* section = GetSection(entry);
      if (section == nullptr) continue;
      // The empty line depends on the index only: a header at index 1 gets one even when index 0
      // was skipped.
      if (i != 0) writer.NewLine();
      writer << u"[" << entry << u"]";
      writer.NewLine();
      for (int k = 0; k < section->order.size(); ++k) {
        const char16_t* item = section->order[k];
        if (IsComment(item)) {
          writer << item;
          writer.NewLine();
          continue;
        }
        auto* node = section->map.Lookup(item);
        if (node == nullptr) continue;
        writer << item << u"=" << node->m_value;
        writer.NewLine();
      }
    }
  }
  if (!m_enciphered) return writer.Close(err, path, nullptr);

  unsigned long size = writer.GetSaveBufSize();
  // Two spare bytes hold a UTF-16 terminator after the saved text.
  MallocPtr<unsigned char> utf16(static_cast<unsigned char*>(malloc(size + 2)));
  if (utf16 == nullptr) return err << u"保存ini文件失败:内存分配失败";
  if (!writer.SaveToMem(utf16.get(), size)) return err << u"保存ini文件失败:写到内存失败";
  utf16.get()[size] = 0;
  utf16.get()[size + 1] = 0;
  // Behind the byte-order mark; the block is malloc'ed, so suitably aligned.
  const auto* text = reinterpret_cast<const char16_t*>(utf16.get() + 2);
  // Example: "[A]\r\n" is 5 units, saved as 12 bytes with the mark, so units is (12 - 2) / 2 = 5
  // and the GBK buffer gets 11 bytes.
  const size_t units = (size - 2) / 2;
  // GBK needs at most two bytes per unit, plus one for the terminator.
  MallocPtr<char> gbk(static_cast<char*>(malloc(2 * units + 1)));
  if (gbk == nullptr) return err << u"保存ini文件失败:内存分配失败";
  int bytes = ZVWideCharToMultiByte(ZV_CP_GBK, 0, text, static_cast<int>(units), gbk.get(),
                                    static_cast<int>(2 * units + 1), nullptr, nullptr);
  // An empty text converts to 0 bytes, which is not an error.
  if (units != 0 && bytes <= 0) return err << u"保存ini文件失败:转换失败";
  gbk.get()[bytes > 0 ? bytes : 0] = 0;
  t_cryptText cipher(true);
  MallocPtr<char> record(cipher.Encode(gbk.get()));
  if (record == nullptr) return err << u"保存ini文件失败:加密失败";
  const auto* recordBytes = reinterpret_cast<const unsigned char*>(record.get());
  // The record's text, without its terminator, replaces the file.
  if (!t_fileWrite::WriteReplacing(err, path, {std::span(recordBytes, strlen(record.get()))})) {
    return t_error::FAIL();
  }
  return t_error::SUCCEED();
}

t_iniParser::SectionMap* t_iniParser::GetSections() {
  // Built in the arena with the arena for its containers; never destroyed, only released with the
  // heap.
  if (m_sections == nullptr) m_sections = NewInHeap<SectionMap>(&m_heap, &m_heap);
  return m_sections;
}

t_iniParser::Section* t_iniParser::GetSection(const char16_t* name) {
  if (m_sections == nullptr || name == nullptr) return nullptr;
  auto* node = m_sections->map.Lookup(name);
  return node != nullptr ? node->m_value : nullptr;
}

t_iniParser::Section* t_iniParser::AddSection(const char16_t* name, int position) {
  if (name == nullptr) return nullptr;
  // An existing section is returned where it stands; position is then not used.
  if (Section* existing = GetSection(name)) return existing;
  SectionMap* sections = GetSections();
  if (sections == nullptr) return nullptr;
  const char16_t* stored = Dup(name);
  Section* section = NewInHeap<Section>(&m_heap, &m_heap);
  // A failure leaves the copies in the arena, which releases them with the rest.
  if (stored == nullptr || section == nullptr) return nullptr;
  if (sections->map.insert(stored, section) == sections->map.end()) return nullptr;
  // Taking the entry back out of the map keeps map and order matched when the order cannot grow.
  if (!sections->order.SafeInsertAt(position, stored)) {
    sections->map.remove(stored);
    return nullptr;
  }
  return section;
}

const char16_t* t_iniParser::GetKeyValue(const char16_t* section, const char16_t* key) {
  return GetKeyValue(GetSection(section), key);
}

const char16_t* t_iniParser::GetKeyValue(Section* section, const char16_t* key) {
  if (section == nullptr || key == nullptr) return nullptr;
  auto* node = section->map.Lookup(key);
  // A key stored without a value also gives null.
  return node != nullptr ? node->m_value : nullptr;
}

bool t_iniParser::SetKeyValue(const char16_t* section, const char16_t* key, const char16_t* text, int position) {
  // A missing section is created at the end; position places only the key.
  return SetKeyValue(AddSection(section, -1), key, text, position);
}

bool t_iniParser::SetKeyValue(const char16_t* section, const char16_t* key, unsigned int number, int position) {
  return SetKeyValue(AddSection(section, -1), key, number, position);
}

bool t_iniParser::SetKeyValue(Section* section, const char16_t* key, const char16_t* text, int position) {
  return section != nullptr && section->push_back(key, text, position);
}

bool t_iniParser::SetKeyValue(Section* section, const char16_t* key, unsigned int number, int position) {
  // Enough for "-2147483648" and its terminator, 12 units.
  char16_t digits[16];
  crt__itow_s(static_cast<int32_t>(number), digits, 10);
  // push_back copies the digits into the arena, so the stack buffer may go.
  return SetKeyValue(section, key, digits, position);
}

bool t_iniParser::AddComment(const char16_t* section, const char16_t* key, const char16_t* comment) {
  // With both given, a missing section makes this fail; no section is created.
  if (section != nullptr && key != nullptr) return AddComment(GetSection(section), key, comment);
  // A key without a section is not used; the comment then goes to the end of the top level.
  SectionMap* sections = GetSections();
  const char16_t* stored = Dup(comment);
  if (sections == nullptr || stored == nullptr) return false;
  // Before the section's header, or at the end when it has none.
  const int position = section != nullptr ? sections->order.find(section) : -1;
  return sections->order.SafeInsertAt(position, stored);
}

bool t_iniParser::AddComment(Section* section, const char16_t* key, const char16_t* comment) {
  if (section == nullptr) return false;
  // The comment is stored as given; nothing adds the ';'.
  const char16_t* stored = Dup(comment);
  if (stored == nullptr) return false;
  const int position = key != nullptr ? section->order.find(key) : -1;
  return section->order.SafeInsertAt(position, stored);
}

bool t_iniParser::EraseKey(const char16_t* section, const char16_t* key) {
  Section* target = GetSection(section);
  if (target == nullptr || key == nullptr) return false;
  // find matches without regard to case, and erase also drops the key from the order.
  auto it = target->find(key);
  if (it == target->end()) return false;
  target->erase(it);
  return true;
}

bool t_iniParser::EraseSection(const char16_t* name) {
  // Only the map entry goes; the Section and its strings stay in the arena until it is released.
  return m_sections != nullptr && name != nullptr && m_sections->map.remove(name);
}
