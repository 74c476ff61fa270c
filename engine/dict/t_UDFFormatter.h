// Finds the newest user-dictionary file of any known version in a folder
// and rewrites old or loose files as compact V1 files; also deletes the
// user-dictionary files of a folder. Stateless: every operation is a class
// function working on the paths it is given. Callers hold the entity's
// process mutex while they convert its data file.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_path.h"

class t_UDFFormatter {
 public:
  static constexpr int c_versionCount = 2;
  // Oldest first: V0 "ruzu_usr", V1 "ruzu_usr_v1" (current).
  static const uint32_t s_aVersion[c_versionCount];
  static const char16_t* const s_aszFilePrefixForVersion[c_versionCount];

  // The file name of version index k for an application (null or empty:
  // the main file); false when the application name cannot be encoded.
  static bool MakeFileName(int k, const char16_t* appName, t_path& out);
  // What a user-dictionary file is, judged from its size and its 44-byte
  // header before anything reads it whole.
  enum e_judgement {
    e_notJudged = 0,  // no regular file there, or it cannot be opened now
    e_damaged = 1,    // larger than any image, shorter than a header, a bad
                      // header, or more bytes than its counts can describe
    e_mayLoad = 2,    // the reader may read it
  };
  static e_judgement JudgeFile(const t_path& path);

  static bool FindLatestFile(const t_path& folder, const char16_t* appName, bool deleteOlder, t_path& found,
                             uint32_t& version);
  // On failure, *unreadable (when given) tells whether the source could not
  // be read as a user dictionary (missing, not a regular file, damaged) as
  // opposed to a failure of memory or of writing the destination.
  static bool ConvertFolder(t_error& err, const t_path& folder, const char16_t* appName, bool deleteOlder, bool& found,
                            bool* unreadable = nullptr);
  static bool ConvertFile(t_error& err, const t_path& source, const t_path& dest, bool* unreadable = nullptr);
  static bool ConvertV0V1toCurrent(t_error& err, const t_path& source, const t_path& dest, bool* unreadable = nullptr);
  static bool DeleteAllUsrDict(t_error& err, const t_path& folder);
  static bool DeleteAddressDict(t_error& err, const t_path& folder);
};
