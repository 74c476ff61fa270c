// The extension dictionary's image check over outside bytes (ruzu_ext.bin
// sits in the user's folder): an image the check accepts is loaded by the
// engine's own load path and every kind of query runs on it, which must stay
// within the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "dict/ExtDictFile_ng.h"
#include "dict/t_extDict_ng.h"
#include "fuzz_support.h"
#include "users/UserManager.h"

namespace {

// Full path of ruzu_ext.bin in the user folder, set once in LLVMFuzzerInitialize. Every accepted
// input is written there.
std::string g_ext;

// Builds an lstring: a two-byte little-endian byte count, then each UTF-16 unit low byte first.
// For example, u"中国" starts with bytes 4, 0.
std::basic_string<unsigned char> Lstr(const std::u16string& units) {
  std::basic_string<unsigned char> out;
  const size_t bytes = 2 * units.size();
  out.push_back(static_cast<unsigned char>(bytes & 0xFF));
  out.push_back(static_cast<unsigned char>(bytes >> 8));
  for (char16_t c : units) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

// Pinyin ids as an lstring.
std::basic_string<unsigned char> Pys(std::initializer_list<const char*> syllables) {
  std::u16string ids;
  for (const char* s : syllables)
    ids.push_back(static_cast<char16_t>(t_sysCopusPy::Instance().Id(jxfuzz::Wide(s).c_str())));
  return Lstr(ids);
}

}  // namespace

// The pinyin table, shared memory, version register and user manager come up before the dictionary
// is created under the lock. Any failure ends the process with status 2.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string root = jxfuzz::PrivateRoot();
  jxfuzz::AttachPinyinTable();
  const std::string sys = root + "/work/sys";
  ::mkdir(sys.c_str(), 0700);
  t_error err;
  t_lockerMemSharable lock;
  if (!t_memSharable_t<t_lockerMemSharable>::Init(err) || !t_versionReg::Create(err) ||
      !UserManagerSingleton()->Init(err, jxfuzz::Wide(sys).c_str(), jxfuzz::Wide(root + "/data/").c_str()) ||
      !lock.Lock(err) || !t_extDict_ng::GetInstance()->Create(err, lock)) {
    std::fprintf(stderr, "cannot start the extension dictionary\n");
    std::exit(2);
  }
  const std::u16string folder = t_userHooks::GetUserFolder();
  // Each UTF-16 unit of the folder is narrowed to one char.
  g_ext = std::string(folder.begin(), folder.end()) + "ruzu_ext.bin";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only images the format check accepts reach the engine; all others end here.
  if (!n_extDictFile::Validate(data, size)) return 0;
  if (!jxfuzz::WriteFile(g_ext, data, size)) std::abort();
  // The notify comes after the write, so the version it announces covers the file just written.
  t_versionReg::Notify(t_versionReg::vrExtDict);
  t_extDict_ng* dict = t_extDict_ng::GetInstance();
  t_error err;
  if (!dict->CheckVersion(err, false)) return 0;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) std::abort();
  // One- and two-syllable keys drive the prefix match, the word listing for the matched entry, the
  // long-pinyin lookup and the word test.
  for (const auto& pys : {Pys({"zhong"}), Pys({"zhong", "guo"}), Pys({"ni", "hao"}), Pys({"a"})}) {
    unsigned short more = 0;
    int pos = 0;
    const int entry = dict->MatchPrefix(lock, pys.data(), more, pos);
    const ExtDictFile_CandIndex_ng* first = nullptr;
    const int n = dict->GetWord(lock, entry, first);
    for (int i = 0; i < n; ++i) {
      const ExtDictFile_CandIndex_ng cand = n_extDictFile::LoadCand(first, i);
      (void)dict->GetWordData(lock, cand.wordOffset);
      (void)dict->GetLabelData(lock, cand.labelOffset);
    }
    // Both arrays hold 17 slots, the count passed to GetLongPys.
    int entries[17];
    const unsigned char* pinyins[17];
    (void)dict->GetLongPys(lock, pys.data(), entries, pinyins, 17);
    bool exists = false;
    (void)dict->WordExists(err, lock, pys.data(), Lstr(u"中国").data(), exists);
  }
  bool deleted = false;
  // Deleted-word and attached-info lookups take lstring words, including a single ASCII one.
  for (const char16_t* w : {u"的", u"地", u"中国", u"a"}) {
    dict->QueryDelWordTbl(lock, Lstr(w).data(), deleted);
    (void)dict->GetAttachedInfo(lock, Lstr(w).data());
  }
  return 0;
}
