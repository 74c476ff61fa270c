#include "jx_engineFiles.h"
#include "jx_zcel.h"
#include "zcelFixture.h"

namespace jxtest {

std::vector<unsigned char> ZcelWithWords(const std::string& syllableFile, const std::u16string& id,
                                         const std::u16string& name, const std::u16string& type,
                                         const std::vector<ZcelWord>& words) {
  // The attached table points into the image: it lives as long as the process.
  static std::string image;
  image = PinyinTableImage(syllableFile);
  t_error err;
  if (image.empty() || !t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin"))
    return {};
  zceltest::t_zcel dict;
  dict.id = id;
  dict.name = name;
  dict.type = type;
  for (const ZcelWord& w : words) dict.groups.push_back({zceltest::Pys(w.pinyin), {{w.text, 100, 0, 0}}});
  return dict.Bytes();
}

}  // namespace jxtest
