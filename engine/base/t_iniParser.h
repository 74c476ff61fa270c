// t_iniParser: an INI file in memory. Sections and keys are looked up
// without regard to ASCII case; the order of sections, keys and comments
// ("; ..." lines) survives from reading to writing. Every string lives in
// the parser's own arena and goes away with Destroy, the next Parse or the
// parser, which also ends every Section pointer handed out. One thread at
// a time; no lock.
//
// Written form: UTF-16LE behind FF FE, CR LF line ends, top-level comments
// first, then "[name]" headers with their comments and key=value lines, one
// empty line before each header that is not the first entry of the file.
#pragma once

#include "base/ImmMap.h"
#include "base/ImmSimpleArray.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_path.h"

class t_fileTextRead;

class t_iniParser {
 public:
  using ParserAllocator = HeapAllocatorT<t_heap>;
  using ParserArray =
      itl::ImmSimpleArray<const char16_t*, itl::ImmSimpleArrayEqualHelper<const char16_t*>, ParserAllocator>;
  template <typename V>
  using ParserMap = itl::ImmMap<const char16_t*, V, itl::CNoCaseElementTraits<const char16_t*>, itl::CElementTraits<V>,
                                ParserAllocator>;

  // Section names and top-level comments, or keys and comments of one
  // section, in file order. Entries starting with ';' are comments.
  class Sequence : public ParserArray {
   public:
    explicit Sequence(const ParserAllocator& alloc) : ParserArray(alloc) {}
    // Appends for -1 or a position at or past the end; inserts otherwise.
    bool SafeInsertAt(int position, const char16_t* text);
  };

  class Section {
   public:
    using Map = ParserMap<const char16_t*>;
    using iterator = Map::iterator;

    explicit Section(t_heap* heap);

    // The walk follows the hash map, not the file order.
    iterator begin() { return map.begin(); }
    iterator end() { return map.end(); }
    iterator find(const char16_t* key) { return map.find(key); }
    // Removes the entry and its place in the order.
    void erase(iterator it);
    // An existing key (any case) gets the value and keeps its place and its
    // first spelling; a new key enters the order at position (-1: the end).
    // A null text stores the key without a value.
    bool push_back(const char16_t* key, const char16_t* text, int position);

    Map map;
    Sequence order;
    t_heap* heap;
  };

  class SectionMap {
   public:
    using Map = ParserMap<Section*>;
    using iterator = Map::iterator;

    explicit SectionMap(t_heap* heap);

    // The walk follows the hash map, not the file order.
    iterator begin() { return map.begin(); }
    iterator end() { return map.end(); }
    iterator find(const char16_t* name) { return map.find(name); }
    void erase(iterator it) { map.erase(it); }

    Map map;
    Sequence order;
    t_heap* heap;
  };

  // enciphered: the file is one enciphered record (t_cryptText).
  explicit t_iniParser(bool enciphered = false);
  t_iniParser(const t_iniParser&) = delete;
  t_iniParser& operator=(const t_iniParser&) = delete;
  ~t_iniParser();

  void Destroy();

  // Reads the file; a byte-order mark picks UTF-16LE, UTF-16BE or UTF-8,
  // else codePage decodes it. False when it cannot be opened or decoded.
  bool Parse(t_error& err, const t_path& path, unsigned int codePage);
  bool ParseMem(const unsigned char* data, unsigned long size, unsigned int codePage);
  bool ParseMem_inner(const unsigned char* data, unsigned long size, unsigned int codePage);
  bool ParseText(t_fileTextRead& reader);
  // Replaces the file (side file, sync, rename); the code page is not used
  // by the plain form. Fails, leaving the file as it was, when a section
  // name, key, value or comment holds a line break (base/ZVIniText.h).
  bool Save(t_error& err, const t_path& path, unsigned int codePage);

  // The section map, created on first use; null only without memory.
  SectionMap* GetSections();
  Section* GetSection(const char16_t* name);
  // The existing section of that name, or a new one entered at position.
  Section* AddSection(const char16_t* name, int position = -1);

  const char16_t* GetKeyValue(const char16_t* section, const char16_t* key);
  const char16_t* GetKeyValue(Section* section, const char16_t* key);
  bool SetKeyValue(const char16_t* section, const char16_t* key, const char16_t* text, int position = -1);
  // The number is written as a signed 32-bit decimal (4294967295 as -1).
  bool SetKeyValue(const char16_t* section, const char16_t* key, unsigned int number, int position = -1);
  bool SetKeyValue(Section* section, const char16_t* key, const char16_t* text, int position = -1);
  bool SetKeyValue(Section* section, const char16_t* key, unsigned int number, int position = -1);

  // No section: the comment is appended at top level. A section and no
  // key: it goes before that section's header (or to the end). Both: into
  // the existing section before the key (or to its end). Keys and names
  // are matched exactly against the order. Comments start with ';'.
  bool AddComment(const char16_t* section, const char16_t* key, const char16_t* comment);
  bool AddComment(Section* section, const char16_t* key, const char16_t* comment);

  bool EraseKey(const char16_t* section, const char16_t* key);
  // The name stays in the order and is skipped when writing.
  bool EraseSection(const char16_t* name);

 private:
  const char16_t* Dup(const char16_t* text);
  bool AllRowsFit();

  t_heap m_heap;
  SectionMap* m_sections = nullptr;
  bool m_enciphered;
};
