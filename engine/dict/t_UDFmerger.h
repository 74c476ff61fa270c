// Merges two user-dictionary files into a third without building images:
// the local dictionary (A) and a copy downloaded by cloud sync (B) become C.
// Words in both keep the higher use count and the more recent time; times
// of both files are brought onto one clock. Runs on the cloud-sync thread on
// private memory and files; one object per Merge call, no lock taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/t_byteStream.h"
#include "base/t_error.h"
#include "base/t_path.h"
#include "dict/UDFHeader_V0V1.h"

class t_UDFmerger {
 public:
  // One word of a loaded file.
  struct t_word {
    uint16_t count;
    uint16_t flags;
    uint32_t time;
    std::basic_string<unsigned char> text;  // lstring bytes
  };
  // One pinyin entry with its words in file order.
  struct t_entry {
    std::basic_string<unsigned char> pys;  // lstring bytes
    std::vector<t_word> words;
  };
  struct t_file {
    UDFHeader_V0V1 header;
    std::vector<t_entry> entries;
  };

  // 0 on success; -1 A missing, -2 B missing, -3 A unreadable or invalid,
  // -4 B unreadable or invalid, -5 the merge failed, -6 writing C failed.
  // With flag set, words only in B lose their flags and name types are
  // not combined.
  int Merge(t_error& err, const t_path& a, const t_path& b, const t_path& c, bool flag);
  int Merge(t_error& err, t_byteStreamRead& a, unsigned int sizeA, t_byteStreamRead& b, unsigned int sizeB,
            const t_path& c, bool flag);

  // Reads the syllable-name table leniently: a count of 0 to 441; an
  // irregular entry ends the table without error.
  static bool SkipPyMap(t_error& err, t_byteStreamRead& in);
  // Reads the header's entries; every length is checked and every read
  // bounded by the stream.
  static bool LoadPys(t_error& err, t_byteStreamRead& in, t_file& file);
  // Clears the consistency marks of a marked file.
  static void ScanRubbishWords(t_file& file);
  static bool MergeInMem(t_file& a, t_file& b, t_file& c, bool flag);
  static bool WriteToFile(t_error& err, const t_file& c, const t_path& path);
  static int ComparePLstr(const unsigned char* a, const unsigned char* b);
  static int ComparePWord(const t_word& a, const t_word& b);
};
