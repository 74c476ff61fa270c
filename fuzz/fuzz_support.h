// Shared pieces of the fuzz targets: a private set of folders per fuzzing
// process (as the test main gives each test process), the pinyin table of
// the committed syllable inventory, file writing and the system data folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/t_error.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/tests/pyTableImage.h"

namespace jxfuzz {

// Makes <TMPDIR>/jxfuzz-XXXXXX with home, data, config, runtime and tmp
// folders and points HOME, XDG_* and TMPDIR at them. Returns the root.
inline const std::string& PrivateRoot() {
  static const std::string root = [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/jxfuzz-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    for (const char* d : {"home", "data", "config", "runtime", "tmp", "work"}) ::mkdir((tmpl + "/" + d).c_str(), 0700);
    ::setenv("HOME", (tmpl + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (tmpl + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (tmpl + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (tmpl + "/tmp").c_str(), 1);
    return tmpl;
  }();
  return root;
}

// A scratch folder of this process for the files the targets write.
inline std::string WorkDir() { return PrivateRoot() + "/work"; }

// ASCII or Latin-1 only (paths made above).
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Attaches the pinyin table built from the committed syllable inventory,
// whose ids the cell dictionaries use; exits when it cannot.
inline void AttachPinyinTable() {
  static const std::string image = pytableimage::FromSyllableFile(JX_SYLLABLES_FILE);
  t_error err;
  if (image.empty() || !t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin")) {
    std::fprintf(stderr, "cannot attach the pinyin table of %s\n", JX_SYLLABLES_FILE);
    std::exit(2);
  }
}

// The built system data: $JX_FUZZ_SYSTEM_DATA (tools/fuzz.sh points it at
// the normal build's share/jxinput). Exits when it is not set.
inline std::string SystemDataDir() {
  const char* dir = std::getenv("JX_FUZZ_SYSTEM_DATA");
  if (dir == nullptr || *dir == 0) {
    std::fprintf(stderr, "set JX_FUZZ_SYSTEM_DATA to a built share/jxinput folder\n");
    std::exit(2);
  }
  return dir;
}

}  // namespace jxfuzz
