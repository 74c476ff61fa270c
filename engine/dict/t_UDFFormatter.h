// Finds the newest user-dictionary file of any known version in a folder
// and rewrites old or loose files as compact V1 files; also deletes the
// user-dictionary files of a folder. Judges every user-dictionary file
// before it is read whole (t_reader): the load, its copies and every
// conversion read through that one judge. Stateless: every operation is a
// class function working on the paths it is given. Callers hold the
// entity's process mutex while they convert its data file.
#pragma once

#include <cstdint>
#include <memory>

#include "base/t_byteStream.h"
#include "base/t_error.h"
#include "base/t_path.h"
#include "dict/UDFHeader_V0V1.h"

class t_UDFFormatter {
 public:
  static constexpr int c_versionCount = 2;
  // Oldest first: V0 "ruzu_usr", V1 "ruzu_usr_v1" (current).
  static const uint32_t s_aVersion[c_versionCount];
  static const char16_t* const s_aszFilePrefixForVersion[c_versionCount];

  // The file name of version index k for an application (null or empty:
  // the main file); false when the application name cannot be encoded.
  static bool MakeFileName(int k, const char16_t* appName, t_path& out);
  // What a user-dictionary file is, judged from its type, its size and its
  // 44-byte header before anything reads it whole.
  enum e_judgement {
    e_notJudged = 0,  // nothing there, a folder, or it cannot be opened or
                      // read now (permissions, a passing fault, memory)
    e_damaged = 1,    // not a regular file (a FIFO, a socket, a device),
                      // larger than any image, shorter than a header, a bad
                      // header, or more bytes than its counts can describe
    e_mayLoad = 2,    // read whole: the body reader may read it
  };

  // A user-dictionary file read whole after it was judged, served from its
  // start as a byte stream. The file is opened once: its size and header
  // are judged on the stream that is then read, so a file over the image
  // cap costs no more than its 44 header bytes. Exactly the path given is
  // read (no side copy in its place).
  class t_reader : public t_byteStreamRead {
   public:
    t_reader() = default;
    t_reader(const t_reader&) = delete;
    t_reader& operator=(const t_reader&) = delete;

    // e_mayLoad: the whole file is held, with its header. Otherwise nothing
    // is held and the header is reset.
    e_judgement Open(const t_path& path);
    bool Read(t_error& err, unsigned char* dst, unsigned long n) override;
    // The file's size; 0 unless Open gave e_mayLoad.
    unsigned int GetFileSize() const { return m_size; }
    const UDFHeader_V0V1& GetHeader() const { return m_header; }

   private:
    e_judgement Judge(const t_path& path);

    std::unique_ptr<unsigned char[]> m_content;
    unsigned int m_size = 0;
    unsigned int m_pos = 0;
    UDFHeader_V0V1 m_header;
  };

  static bool FindLatestFile(const t_path& folder, const char16_t* appName, bool deleteOlder, t_path& found,
                             uint32_t& version);
  // On failure, *unreadable (when given) tells whether the source could not
  // be read as a user dictionary (missing, not a regular file, damaged) as
  // opposed to a failure of memory or of writing the destination.
  static bool ConvertFolder(t_error& err, const t_path& folder, const char16_t* appName, bool deleteOlder, bool& found,
                            bool* unreadable = nullptr);
  static bool ConvertFile(t_error& err, const t_path& source, const t_path& dest, bool* unreadable = nullptr);
  // ConvertFile's reading half: the source of either version, judged and
  // read whole, as a V1 image with its minor words combined into the major
  // part, ready for t_majorUsrDict::WriteBack.
  static bool ReadCombined(t_error& err, const t_path& source, std::unique_ptr<unsigned char[]>& combined,
                           bool* unreadable = nullptr);
  static bool DeleteAllUsrDict(t_error& err, const t_path& folder);
  static bool DeleteAddressDict(t_error& err, const t_path& folder);
};
