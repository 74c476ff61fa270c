// Writes the seed corpus of every fuzz target into <root>/<target>/, from
// the same file writers the tests use and the shipped rule files:
//   jx_fuzz_seeds <root>
// Each file of a target's folder is one input of that target (with the
// target's leading mode byte where it takes one).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef JX_FUZZ_PLIST
#include <plist/plist.h>
#endif

#include "apps/JXDataConvertor/InputEngine/tests/PhraseStoreFixture.h"
#include "apps/JXInput/cloud/tests/t_cloudPacketFixture.h"
#include "base/t_cryptText.h"
#include "base/t_iniParser.h"
#include "dict/tests/t_usrDictTestFile.h"
#include "fuzz_support.h"
#include "testsupport/zcelFixture.h"
#include "tools/datagen/tests/t_lmTrieFixture.h"
#include "ui/anim/tests/kit/anim_writers.h"
#include "ui/skin/tests/PcSkinFixture.h"
#include "ui/skn/tests/kit/png_gen.h"
#include "ui/skn/tests/kit/skin_builder.h"

#ifdef JX_FUZZ_SKIN_DATA
// skinplist_seeds.cpp
std::string JXFuzzMacSkinDescriptionXml();
#endif
#ifdef JX_FUZZ_IMK
// imkcall_seeds.cpp
std::vector<std::string> JXFuzzIMKCalls();
#endif

namespace {

namespace fs = std::filesystem;
using t_bytes = std::vector<unsigned char>;

std::string g_root;
int g_written = 0;

void Seed(const std::string& target, const std::string& name, const void* data, size_t size, int mode = -1) {
  const fs::path dir = fs::path(g_root) / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  if (mode >= 0) out.put(static_cast<char>(mode));
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
  ++g_written;
}
void Seed(const std::string& target, const std::string& name, const std::string& bytes, int mode = -1) {
  Seed(target, name, bytes.data(), bytes.size(), mode);
}
void Seed(const std::string& target, const std::string& name, const t_bytes& bytes, int mode = -1) {
  Seed(target, name, bytes.data(), bytes.size(), mode);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef JX_FUZZ_PLIST
void PlistSeeds() {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "name", plist_new_string("输入法"));
  plist_dict_set_item(dict, "count", plist_new_uint(42));
  plist_dict_set_item(dict, "ratio", plist_new_real(0.5));
  plist_dict_set_item(dict, "on", plist_new_bool(1));
  plist_dict_set_item(dict, "blob", plist_new_data("\x00\x01\x02", 3));
  plist_dict_set_item(dict, "when", plist_new_date(700000000, 0));
  plist_t array = plist_new_array();
  plist_array_append_item(array, plist_new_string("a"));
  plist_t inner = plist_new_dict();
  plist_dict_set_item(inner, "k", plist_new_string("v"));
  plist_array_append_item(array, inner);
  plist_dict_set_item(dict, "list", array);
  for (int form = 0; form < 2; ++form) {
    char* out = nullptr;
    uint32_t length = 0;
    if (form == 0) {
      plist_to_bin(dict, &out, &length);
    } else {
      plist_to_xml(dict, &out, &length);
    }
    if (out == nullptr) continue;
    Seed("plist", form == 0 ? "dict.bplist" : "dict.xml", out, length);
    // A notice: name, NUL, object, NUL, the user info.
    Seed("notice", form == 0 ? "dict.bplist" : "dict.xml",
         std::string("kZevraNotifySetPreferencesToJX\0\0", 32) + std::string(out, length));
    if (form == 0) {
      plist_to_bin_free(out);
    } else {
      plist_to_xml_free(out);
    }
  }
  plist_free(dict);
  Seed("notice", "emoji", std::string("kZVNotifyCommitEmojiDistribute\0\xF0\x9F\x98\x80\0", 36));
}
#endif

void IniSeeds(const fs::path& source) {
  // Mode byte: bit 0 enciphered, bit 1 GBK for text without a byte-order mark.
  int n = 0;
  for (const char* folder : {"data/rules", "data/cell"})
    for (const auto& entry : fs::recursive_directory_iterator(source / folder))
      if (entry.is_regular_file() && entry.path().extension() == ".ini")
        Seed("ini", "file" + std::to_string(n++), ReadFile(entry.path()), 0);
  const std::string text = "; comment\r\n[General]\r\nPageSize=9\r\nName=输入法\r\n\r\n[Keys]\r\nA=1\r\n";
  Seed("ini", "utf8", text, 0);
  t_iniParser ini;
  if (ini.ParseMem(reinterpret_cast<const unsigned char*>(text.data()), text.size(), ZV_CP_UTF8)) {
    const std::string path = jxfuzz::WorkDir() + "/saved.ini";
    t_error err;
    if (ini.Save(err, t_path(jxfuzz::Wide(path).c_str()), ZV_CP_UTF8)) Seed("ini", "utf16", ReadFile(path), 0);
  }
  t_cryptText cipher(true);
  if (char* record = cipher.Encode(text.c_str())) {
    Seed("ini", "enciphered", std::string(record), 1);
    std::free(record);
  }
}

// Phrase files without a mark, as editors write them: UTF-8 with LF and
// CR LF, and GBK (你好, 世界, 你好啊); the shipped file.
void PhraseFileSeeds(const fs::path& source) {
  Seed("phrasefile", "utf8", std::string("nh,1=你好\nsj,1=世界\nnha,1=你好啊\n"));
  Seed("phrasefile", "utf8crlf", std::string("; 注释\r\nnh,1=你好\r\nsj=\r\n世界\r\n"));
  Seed("phrasefile", "gbk", std::string("nh,1=\xC4\xE3\xBA\xC3\r\nsj,1=\xCA\xC0\xBD\xE7\r\n"));
  Seed("phrasefile", "shipped", ReadFile(source / "data" / "aux" / "Phrases.ini"));
}

std::vector<t_bytes> ZcelSeeds() {
  using namespace zceltest;
  std::vector<t_zcel> files(3);
  files[0].groups = {{Pys("zhong"), {{u"中"}, {u"钟", 5, 1, 0.5f}}}, {Pys("zhong guo"), {{u"中国"}}}};
  files[1].groups = {{{-1, Id("ge")}, {{u"K歌"}, {u"唱歌"}}}};
  files[1].flats = {{true, Pys("ni hao"), {u"你好", 3, 0, 0}}, {false, {'a', 'b'}, {u"阿", 1, 0, 0}}};
  files[2].groups = {{Pys("ni hao"), {{u"你好"}}}};
  files[2].delWords = {u"的", u"地"};
  files[2].attached = {{u"你好", {{u"a", u"b"}}, {{u"c", u"d"}}}};
  std::vector<t_bytes> out;
  for (const t_zcel& z : files) out.push_back(z.Bytes());
  for (size_t i = 0; i < out.size(); ++i) Seed("zcel", "seed" + std::to_string(i) + ".zcel", out[i]);
  return out;
}

void ExtDictSeeds(const std::vector<t_bytes>& zcels) {
  for (size_t i = 0; i < zcels.size(); ++i) {
    const t_bytes image = zceltest::BuildImage(jxfuzz::WorkDir(), {zcels[i]});
    if (!image.empty()) Seed("extdict", "image" + std::to_string(i), image);
  }
  const t_bytes both = zceltest::BuildImage(jxfuzz::WorkDir(), zcels);
  if (!both.empty()) Seed("extdict", "merged", both);
}

void UsrDictSeeds() {
  using namespace usrdicttest;
  // Mode byte: bit 0 the whole file (else content behind a correct check
  // block), bit 1 the old-format file, bit 2 save after learning, bit 3
  // the side copy of an interrupted save with no data file (unless bit 1).
  const usrdicttest::t_bytes niHao = Pys({200, 100}), wo = Pys({300});
  const std::string v1 = Content({{niHao, u"你好", 3, 0, 5}, {wo, u"我", 2, 0, 6}, {wo, u"窝", 1, 4, 7}});
  const std::string v0 = Content({{niHao, u"你好", 2}, {wo, u"我", 1}}, {n_usrDict::c_magicV0});
  const std::string wide = Content({{wo, u"我", 1, 0, 1}}, {n_usrDict::c_magicV1, 100, 12});
  Seed("usrdict", "v1", v1, 0);
  Seed("usrdict", "v1save", v1, 4);
  Seed("usrdict", "v0", v0, 2);
  Seed("usrdict", "widerecords", wide, 0);
  Seed("usrdict", "v1side", v1, 8 | 4);
  const std::string path = jxfuzz::WorkDir() + "/checked.bin";
  if (WriteChecked(path, v1)) Seed("usrdict", "v1whole", ReadFile(path), 1);
}

void ConvertSeeds() {
  // Mode byte: bit 0 English, bit 1 string input.
  const struct {
    const char* keys;
    int mode;
  } inputs[] = {{"nihao", 0},     {"zhongguoren", 0}, {"woaibeijingtiananmen", 0},
                {"xi'an", 0},     {"riqi", 0},        {"shijian", 0},
                {"zhongguo.", 0}, {"v123", 0},        {"ZhongGuo", 0},
                {"nh", 0},        {"zhshm", 0},       {"lve", 0},
                {"hello", 1},     {"www.example", 2}, {"a", 0},
                {"u", 0}};
  int n = 0;
  for (const auto& in : inputs) Seed("convert", "keys" + std::to_string(n++), std::string(in.keys), in.mode);
}

void SknSeeds() {
  // Mode byte: bit 0 a jpys package (else an skn image), bit 1 also unpack
  // it to a file.
  using namespace sknkit;
  const SkinContent good = ContentOf(GoodSkin());
  Seed("skn", "good.skn", SkinSkn(good), 0);
  Seed("skn", "good4096.skn", SkinSkn(good, nullptr, 12), 0);
  Seed("skn", "difat.skn", SkinSkn(good, nullptr, 9, 130), 0);
  Seed("skn", "stretch1.skn", SkinSkn(ContentOf(Stretch1Skin())), 0);
  Seed("skn", "lowercase.skn", SkinSkn(BadSkinContent(BadSkin::LowerCaseChildClass)), 0);
  Seed("skn", "noinfo.skn", SkinSkn(BadSkinContent(BadSkin::NoInfoXml)), 0);
  Seed("skn", "good.jpys", SkinJpys(good), 1);
  Seed("skn", "goodtofile.jpys", SkinJpys(good), 3);
  Seed("skn", "stretch1.jpys", SkinJpys(ContentOf(Stretch1Skin())), 1);
}

void ImageSeeds() {
  // The kit's images: one colour, a four-state strip, noise, and a "@2x"
  // twin; the target exists only in builds with the programs.
  using namespace sknkit;
  const Rgba red{255, 0, 0, 255}, states[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 128}, {9, 9, 9, 255}};
  Seed("image", "solid.png", EncodePng(SolidImage(7, 5, red)));
  Seed("image", "strip.png", EncodePng(StripImage(6, 4, states)));
  Seed("image", "noise.png", EncodePng(NoiseImage(16, 16, 7)));
  Seed("image", "double.png", EncodePng(DoubleImage(SolidImage(3, 2, red))));
}

void AnimSeeds() {
  // The animation tests' own writers: APNGs of each colour type, with a
  // hidden default image, split frame data and frames at offsets; a plain
  // PNG; GIFs with transparency, each disposal, local colour maps and
  // interlaced frames.
  using namespace animkit;
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, clear{0, 0, 0, 0};
  Picture spotted(4, 4, green);
  spotted.at(1, 2) = clear;
  const struct {
    const char* name;
    PngColour colour;
  } colours[] = {{"rgba", PngColour::kRgba},       {"rgb", PngColour::kRgb},
                 {"grey", PngColour::kGrey},       {"greyalpha", PngColour::kGreyAlpha},
                 {"palette", PngColour::kPalette}, {"rgba16", PngColour::kRgba16}};
  for (const auto& c : colours) {
    Apng a;
    a.width = 8;
    a.height = 6;
    a.colour = c.colour;
    a.frames = {{Picture(8, 6, red), 0, 0, 1, 10}, {spotted, 3, 1, 1, 0, 1, 1}, {Picture(2, 2, green), 6, 4, 3, 100}};
    Seed("apng", std::string(c.name) + ".png", WriteApng(a));
  }
  Apng hidden;
  hidden.width = 6;
  hidden.height = 6;
  hidden.hiddenDefault = Picture(6, 6, green);
  hidden.fdatPiece = 9;
  hidden.frames = {{Picture(6, 6, red)}, {spotted, 1, 1}};
  Seed("apng", "hidden.png", WriteApng(hidden));
  Seed("apng", "still.png", WritePng(spotted, PngColour::kPalette));

  Gif g;
  g.width = 10;
  g.height = 8;
  g.globalMap = {red, green, {0, 0, 255, 255}, {0, 0, 0, 255}};
  for (int disposal = 0; disposal < 4; ++disposal) {
    GifFrame f;
    f.left = uint32_t(disposal);
    f.top = uint32_t(disposal) / 2;
    f.width = 6;
    f.height = 5;
    f.indices.resize(30);
    for (size_t k = 0; k < f.indices.size(); ++k) f.indices[k] = uint8_t((k + disposal) % 4);
    f.disposal = disposal;
    f.delay = uint16_t(5 * disposal);
    f.transparent = disposal == 1 ? 3 : -1;
    f.interlace = disposal == 2;
    if (disposal == 3) f.localMap = {green, red};
    g.frames.push_back(f);
  }
  Seed("gif", "frames.gif", WriteGif(g));
  // The decoders' front (a target only in builds with the programs) takes
  // both kinds; mode byte: bit 0 an "@2x" name.
  Seed("animfile", "frames.gif", WriteGif(g), 1);
  Seed("animfile", "hidden.png", WriteApng(hidden), 0);
  Seed("animfile", "still.png", WritePng(spotted, PngColour::kPalette), 1);
  g.frames.resize(1);
  g.frames[0].control = false;
  Seed("gif", "one.gif", WriteGif(g));
}

void UiIniSeeds() {
  // Mode byte: bit 0 a file for the byte-oriented reader (else text for
  // the document reader), bit 1 the decoding reader (or a UTF-16 write).
  const std::string skin = pcskin::FullSkinIni();
  Seed("uiini", "document", std::string("; c\n[Setting]\nname=泽维\n\nmore\n[B]\nk=1=2\n"), 0);
  Seed("uiini", "document16", std::string("x=1\ny\n"), 2);
  Seed("uiini", "skin", skin, 1);
  for (const auto& [name, encoding] :
       {std::pair{"skin-bom", pcskin::Encoding::Utf8Bom}, std::pair{"skin-utf16", pcskin::Encoding::Utf16LE},
        std::pair{"skin-gb18030", pcskin::Encoding::Gb18030}})
    Seed("uiini", name, pcskin::Encode(skin, encoding), 3);
}

void PcSkinSeeds() {
  const std::string skin = pcskin::FullSkinIni();
  Seed("pcskin", "utf8", skin);
  Seed("pcskin", "bom", pcskin::Encode(skin, pcskin::Encoding::Utf8Bom));
  Seed("pcskin", "utf16", pcskin::Encode(skin, pcskin::Encoding::Utf16LE));
  Seed("pcskin", "gb18030", pcskin::Encode(skin, pcskin::Encoding::Gb18030));
}

#ifdef JX_FUZZ_IMK
void IMKCallSeeds() {
  int n = 0;
  for (const std::string& call : JXFuzzIMKCalls()) Seed("imkcall", "call" + std::to_string(++n), call);
}
#endif

#ifdef JX_FUZZ_SKIN_DATA
void SkinPlistSeeds() {
  // Mode byte: bit 0 the description in a skin folder (else its bytes).
  const std::string xml = JXFuzzMacSkinDescriptionXml();
  if (xml.empty()) return;
  std::string binary;
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  if (root != nullptr) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    if (out != nullptr) binary.assign(out, length);
    plist_to_bin_free(out);
    plist_free(root);
  }
  for (int mode = 0; mode < 2; ++mode) {
    const std::string suffix = mode == 0 ? "" : "-folder";
    Seed("skinplist", "mac" + suffix + ".xml", xml, mode);
    if (!binary.empty()) Seed("skinplist", "mac" + suffix + ".bplist", binary, mode);
  }
}
#endif

// Small language models: pairs only, and pairs with three-word sequences
// (the first byte asks for them).
void LmTrieSeeds() {
  const std::vector<std::pair<uint32_t, uint32_t>> pairs = {{3, 1}, {1, 2}, {2, 1}, {4, 2}, {5, 5}, {0, 6}, {6, 4}};
  Seed("lmtrie", "pairs.lm", JXLmTrieFixture(7, pairs), 0);
  Seed("lmtrie", "triples.lm", JXLmTrieFixture(7, pairs, {{5, 6, 4}, {4, 3, 1}, {0, 3, 1}}), 1);
}

}  // namespace

// The earlier input method's phrase stores: sound ones made by the kernel,
// and damaged copies.
void PhraseStoreSeeds() {
  using phrasestoretest::t_phrase;
  const t_bytes sound = phrasestoretest::Store({{u"abc", u"第一", 2},
                                                {u"abc", u"第二", 1},
                                                {u"abd", u"键盘", 1, CPhraseLayout::c_keypadType},
                                                {u"x", u"系统", 3, 0, true}});
  Seed("phrasestore", "store", sound);
  Seed("phrasestore", "empty", phrasestoretest::EmptyStore(4));
  int n = 0;
  for (const auto& damaged : phrasestoretest::DamagedCopies(sound))
    Seed("phrasestore", "damaged" + std::to_string(n++), damaged.second);
}

// The earlier input method's preferences, written by hand as XML.
void ConverterSettingsSeeds() {
  Seed("convsettings", "full.xml", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>ChEnConvertHotkey</key><string>Ctrl</string>
<key>ChEnSymbolConvertHotkey</key><dict><key>keyCode</key><integer>47</integer></dict>
<key>JianFanConvertHotkey</key><dict><key>keyCode</key><integer>3</integer><key>keyMod</key><integer>393216</integer></dict>
<key>IsDoublePinyin</key><true/><key>DoublePinyinMode</key><string>4</string>
<key>Font</key><dict><key>fontName</key><string>文泉驿正黑</string><key>fontSize</key><real>14.5</real></dict>
<key>PagingByTab</key><false/><key>CandsNum</key><integer>9</integer>
<key>LToN</key><true/><key>RToL</key><string>YES</string>
<key>UseFanTiSymbol</key><true/>
<key>symbols</key><array><dict><key>key</key><string>“</string><key>isCheck</key><false/></dict><string>x</string></array>
<key>SkinID</key><string>ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457</string>
<key>SkinArray</key><array><dict><key>id</key><string>a</string></dict></array>
<key>DictArray</key><array><dict><key>fileName</key><string>a.dat</string></dict></array>
</dict></plist>
)"));
  Seed("convsettings", "empty.xml", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict/></plist>
)"));
}

// Cloud-result packets: sound ones, the header alone, and damaged copies.
void CloudSeeds() {
  using namespace cloud_fixture;
  const Bytes sound = Packet({{u"你好", u"nihao", u"ni'hao"}, {u"拟好", u"nihao", u"ni'hao"}});
  Seed("cloud", "two", sound);
  Seed("cloud", "one", Packet({{u"a", u"b", u"c"}}));
  Seed("cloud", "header", Header(1));
  Bytes cut(sound.begin(), sound.end() - 3);
  Seed("cloud", "cut", cut);
  Bytes zero = sound;
  PutU16(zero, 20, 0);
  Seed("cloud", "zero", zero);
}

// The preferences program's custom-phrase import files (UTF-16 with and
// without a byte-order mark).
void PhraseImportSeeds() {
  const std::u16string lines = u"abc=1,Hello\r\nabc=2,中文\r\nbad\r\nabc=10,Ten\r\nlast=1,x";
  std::string le("\xFF\xFE", 2), bare;
  for (char16_t c : lines) {
    le.push_back(char(c & 0xFF));
    le.push_back(char(c >> 8));
  }
  bare = le.substr(2);
  Seed("phraseimport", "marked", le);
  Seed("phraseimport", "bare", bare);
}

// The About window's version replies.
void VersionReplySeeds() {
  Seed("versionreply", "reply", std::string("version=3.10.0\nbuild=12 url=http://a.test/?q=1\n"));
  Seed("versionreply", "odd", std::string("a=b=c\r\n=x y= \t\xe7\x89\x88=\xff"));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus root>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  jxfuzz::PrivateRoot();
  zceltest::AttachPinyinTable();
#ifdef JX_FUZZ_PLIST
  PlistSeeds();
#endif
  IniSeeds(JX_SOURCE_DIR);
  PhraseFileSeeds(JX_SOURCE_DIR);
  ExtDictSeeds(ZcelSeeds());
  UsrDictSeeds();
  ConvertSeeds();
  SknSeeds();
  ImageSeeds();
  AnimSeeds();
  UiIniSeeds();
  PcSkinSeeds();
  PhraseStoreSeeds();
  ConverterSettingsSeeds();
  VersionReplySeeds();
  PhraseImportSeeds();
  LmTrieSeeds();
  CloudSeeds();
#ifdef JX_FUZZ_SKIN_DATA
  SkinPlistSeeds();
#endif
#ifdef JX_FUZZ_IMK
  IMKCallSeeds();
#endif
  std::error_code ec;
  fs::remove_all(jxfuzz::PrivateRoot(), ec);
  std::printf("%d seed files in %s\n", g_written, g_root.c_str());
  return 0;
}
