// A cell dictionary (.zcel) from outside bytes, read as the extension
// dictionary's build reads it: the parser's word, deleted-word and attached
// record streams to their end, then the whole build of an extension image
// from the file, whose result must pass the image check the loader applies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/t_fileBuffer.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "cell/t_scdBuilder_ng.h"
#include "cell/t_scdParser_ng.h"
#include "dict/ExtDictFile_ng.h"
#include "fuzz_support.h"

namespace {

bool Load(t_fileBufferRead& reader, const std::string& path) {
  t_error err;
  return reader.Open(err, t_path(jxfuzz::Wide(path).c_str()), nullptr, t_fileBufferRead::e_wholeFile);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jxfuzz::PrivateRoot();
  jxfuzz::AttachPinyinTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = jxfuzz::WorkDir() + "/input.zcel";
  if (!jxfuzz::WriteFile(path, data, size)) std::abort();

  {
    t_fileBufferRead reader;
    if (!Load(reader, path)) return 0;
    t_scdParser_ng parser;
    t_error err;
    if (!parser.Attach(err, &reader, 1)) return 0;
    t_heap heap(131064);
    ExtDictMem_WordRaw_ng word{};
    while (parser.GetNextMinWord(heap, word) == 1) {
    }
    ExtDictMem_DelWord_ng del{};
    while (parser.GetNextDelWord(heap, del)) {
    }
    ExtDictMem_AttachedRaw_ng attached{};
    while (parser.GetNextAttached(heap, attached)) {
    }
  }

  t_fileBufferRead reader;
  if (!Load(reader, path)) return 0;
  t_scdBuilder_ng builder(1);
  t_error err;
  if (!builder.Attach(err, &reader, nullptr)) return 0;
  t_heap heap(131064);
  unsigned char* image = nullptr;
  int imageSize = 0;
  if (!builder.Build(err, heap, image, imageSize) || image == nullptr) return 0;
  // The builder's own output is refused by the loader: a builder fault.
  if (!n_extDictFile::Validate(image, static_cast<uint64_t>(imageSize))) std::abort();
  return 0;
}
