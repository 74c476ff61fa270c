// jx_sysmodel: makes the packed system dictionary and unpacks it, and
// builds the pinyin-tip table, for the data pipeline.
//   jx_sysmodel pack SYLLABLES GRAMS WORDS PAIRS OUT [NAMES]
//   jx_sysmodel unzip SYSMODEL OUT
//   jx_sysmodel pytip [SYLLABLES TIPS] OUT [VERSION]
// pytip builds the tip table from the typed readings, words and shown texts
// of TIPS; without them it writes a table without items (header only),
// which the engine loads as "no tips". The text formats are described in
// engine/dict/sysmodel_inputs.md. Exit status 0 on success, 1 when a step
// failed (with a message), 2 for wrong arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/t_error.h"
#include "base/t_file.h"
#include "dict/SysDicUnzip.h"
#include "dict/t_pyTipMaker.h"
#include "dict/t_sysModelPacker.h"
#include "dict/t_sysModelText.h"
#include "jx_sharedOutput.h"

namespace {

int Usage() {
  std::fputs(
      "usage: jx_sysmodel pack SYLLABLES GRAMS WORDS PAIRS OUT [NAMES]\n"
      "       jx_sysmodel unzip SYSMODEL OUT\n"
      "       jx_sysmodel pytip [SYLLABLES TIPS] OUT [VERSION]\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "jx_sysmodel: %s\n", message.c_str());
  return 1;
}

int Pack(const std::vector<std::u16string>& a, const char* out) {
  t_sysModelText text;
  std::vector<std::u16string> syllables;
  if (!text.ReadSyllables(a[0].c_str(), syllables)) return Fail(text.LastError());
  t_sysModelPacker packer(syllables);
  if (!text.ReadGrams(a[1].c_str(), packer) || !text.ReadWords(a[2].c_str(), packer) ||
      !text.ReadPairs(a[3].c_str(), packer) || (a.size() > 5 && !text.ReadNames(a[5].c_str(), packer)))
    return Fail(text.LastError());
  std::vector<unsigned char> bytes;
  if (!packer.Pack(bytes)) return Fail(packer.LastError());
  t_error err;
  if (!t_fileWrite::WriteReplacing(err, t_path(a[4].c_str()), {std::span<const unsigned char>(bytes)}))
    return Fail("cannot write the output");
  if (!ShareWithEveryUser("jx_sysmodel", {out})) return 1;
  const t_sysModelText::t_stats& s = text.Stats();
  std::printf("words %d, grams %d, pairs %d of %d kept, names %d (%d unmatched), %zu bytes\n", s.words, s.grams,
              s.pairsKept, s.pairsRead, s.names, s.namesUnmatched, bytes.size());
  return 0;
}

// The tip table of the rows of a text file (a[0] the syllables, a[1] the
// rows), or without a[0] and a[1] an empty one: the 16-byte header alone.
int PyTip(const std::vector<std::u16string>& a, bool fromText, const char* versionText, const char* out) {
  char* end = nullptr;
  const long version = versionText != nullptr ? std::strtol(versionText, &end, 10) : 1;
  if (versionText != nullptr && (*end != '\0' || version < 0 || version > INT32_MAX))
    return Fail("the version must be a number from 0 to 2147483647");
  t_pyTipMaker maker;
  if (fromText) {
    t_sysModelText text;
    std::vector<std::u16string> syllables;
    if (!text.ReadSyllables(a[0].c_str(), syllables) || !text.ReadPyTips(a[1].c_str(), maker))
      return Fail(text.LastError());
  }
  std::vector<unsigned char> bytes;
  if (!maker.Make(static_cast<int32_t>(version), bytes)) return Fail(maker.LastError());
  t_error err;
  if (!t_fileWrite::WriteReplacing(err, t_path(a[fromText ? 2 : 0].c_str()), {std::span<const unsigned char>(bytes)}))
    return Fail("cannot write the output");
  if (!ShareWithEveryUser("jx_sysmodel", {out})) return 1;
  std::printf("pinyin tips %zu, %zu bytes\n", maker.Count(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::vector<std::u16string> args;
  for (int i = 2; i < argc; ++i) args.push_back(ZVFromUtf8(argv[i]));
  if (std::strcmp(argv[1], "pack") == 0 && (args.size() == 5 || args.size() == 6)) return Pack(args, argv[6]);
  if (std::strcmp(argv[1], "unzip") == 0 && args.size() == 2) {
    const int result = SysDicUnzip(args[0].c_str(), args[1].c_str());
    if (result != e_sysDicUnzipOk) return Fail("unpacking failed with result " + std::to_string(result));
    return ShareWithEveryUser("jx_sysmodel", {argv[3]}) ? 0 : 1;
  }
  if (std::strcmp(argv[1], "pytip") == 0 && (args.size() == 1 || args.size() == 2))
    return PyTip(args, false, args.size() == 2 ? argv[3] : nullptr, argv[2]);
  if (std::strcmp(argv[1], "pytip") == 0 && (args.size() == 3 || args.size() == 4))
    return PyTip(args, true, args.size() == 4 ? argv[5] : nullptr, argv[4]);
  return Usage();
}
