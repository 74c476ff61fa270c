// The skin-package interface: jpys unpacking, reading the kit's skins from a
// file and from memory, the refusals, and a table of damaged documents.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/limits/JXSkinPackageLimits.h"
#include "testsupport/jx_test_support.h"
#include "ui/skn/skn_api.h"
#include "ui/skn/tests/kit/cfb_writer.h"
#include "ui/skn/tests/kit/png_gen.h"
#include "ui/skn/tests/kit/skin_builder.h"
#include "ui/skn/tests/kit/skn_pack.h"

namespace skn_api_tests {
namespace {

using namespace sknkit;

constexpr size_t kPrefix = 276;

// Output values a refused call must leave alone.
SKN_CONTROL* const kNoControl = reinterpret_cast<SKN_CONTROL*>(static_cast<uintptr_t>(0x5A5A0));
SKN_INFO* const kNoInfo = reinterpret_cast<SKN_INFO*>(static_cast<uintptr_t>(0xA5A50));
unsigned char* const kNoImage = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(0x3C3C0));
constexpr int kNoSize = -77;

std::string Str(const char* text) { return text != nullptr ? text : "<null>"; }

std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

// Owners of what the extract functions hand out.
struct Tree {
  SKN_CONTROL* p = nullptr;
  ~Tree() {
    if (p != kNoControl) SKN_ReleaseControl(p);
  }
};
struct Info {
  SKN_INFO* p = nullptr;
  ~Info() {
    if (p != kNoInfo) SKN_ReleaseInfo(p);
  }
};

enum class Via { File, Buffer };
const char* ViaName(Via via) { return via == Via::File ? "file" : "buffer"; }

bool Extract(Via via, const Bytes& skn, SKN_CONTROL** control, SKN_INFO** info) {
  if (via == Via::Buffer) return SKN_ExtractFromSknBuffer(skn.data(), static_cast<int>(skn.size()), control, info);
  const std::string path = jxtest::MakeTempDir("skn") + "/skin.skn";
  EXPECT_TRUE(WriteFile(path, skn));
  return SKN_ExtractFromSknFile(path.c_str(), control, info);
}

Bytes GoodSkn(CfbLayout* layout = nullptr, int shift = 9) { return SkinSkn(ContentOf(GoodSkin()), layout, shift); }

uint32_t U32At(const Bytes& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// ---- Expected records ----

void ExpectImage(const SKN_IMAGE_BUFFER& got, const KitImage& want) {
  EXPECT_EQ(Str(got.name), want.name);
  ASSERT_EQ(got.size, static_cast<int>(want.png.size())) << want.name;
  ASSERT_NE(got.data, nullptr) << want.name;
  EXPECT_TRUE(std::equal(want.png.begin(), want.png.end(), got.data)) << want.name << " differs from the kit's PNG";
}

void ExpectColour(const SKN_COLOR& got, const KitColour& want) {
  EXPECT_EQ((std::array<int, 3>{got[0], got[1], got[2]}),
            (std::array<int, 3>{want.bytes[0], want.bytes[1], want.bytes[2]}))
      << "colour written as " << want.xml;
}

void ExpectFont(const SKN_FONT& got, const KitFont& want) {
  EXPECT_EQ(Str(got.chName), want.chName);
  EXPECT_EQ(Str(got.enName), want.enName);
  EXPECT_EQ((std::array<int, 4>{got.chSize, got.chBold, got.enSize, got.enBold}),
            (std::array<int, 4>{want.chSize, want.chBold, want.enSize, want.enBold}));
  ExpectColour(got.primaryColor, want.primary);
  ExpectColour(got.secondaryColor, want.secondary);
}

void ExpectStretch(const SKN_CTRL_PROPE& got, const KitStretch& want) {
  EXPECT_EQ((std::array<int, 5>{got.stretchMode, got.stretchLeft, got.stretchTop, got.stretchRight, got.stretchBottom}),
            (std::array<int, 5>{want.mode, want.left, want.top, want.right, want.bottom}));
}

void ExpectImageBox(const SKN_CONTROL* node, const KitImageBox& want) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, SKN_CTRL_IMAGEBOX);
  const auto* box = dynamic_cast<const SKN_IMAGEBOX_CTRL_PROPE*>(node->prope);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(node->prope), nullptr);
  EXPECT_EQ(Str(box->name), want.name);
  EXPECT_EQ(box->imageKind, want.imageKind);
  EXPECT_EQ((std::array<int, 6>{box->align, box->x, box->y, box->width, box->height, box->visibleGroup}),
            (std::array<int, 6>{want.align, want.x, want.y, want.width, want.height, want.visibleGroup}));
  ExpectImage(box->image, want.image);
  EXPECT_EQ(node->childCount, 0);
}

void ExpectButton(const SKN_CONTROL* node, const KitButton& want) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, SKN_CTRL_BUTTON);
  const auto* button = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(node->prope);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Str(button->name), want.name);
  EXPECT_EQ(button->buttonKind, want.buttonKind);
  EXPECT_EQ(button->imageKind, 0);
  EXPECT_EQ(Str(button->tips), want.tips);
  EXPECT_EQ((std::array<int, 5>{button->align, button->x, button->y, button->width, button->height}),
            (std::array<int, 5>{want.align, want.x, want.y, want.width, want.height}));
  EXPECT_EQ((std::array<int, 4>{button->textMarginLeft, button->textMarginTop, button->textMarginRight,
                                button->textMarginBottom}),
            (std::array<int, 4>{want.textMarginLeft, want.textMarginTop, want.textMarginRight, want.textMarginBottom}));
  ExpectImage(button->image, want.strip);
}

void ExpectPicFrame(const SKN_CONTROL* node, const KitPicFrame& want) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, SKN_CTRL_PICFRAME);
  const auto* frame = dynamic_cast<const SKN_PICFRAME_CTRL_PROPE*>(node->prope);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Str(frame->name), want.name);
  EXPECT_EQ(frame->imageKind, 0);
  EXPECT_EQ((std::array<int, 5>{frame->align, frame->x, frame->y, frame->width, frame->height}),
            (std::array<int, 5>{want.align, want.x, want.y, want.width, want.height}));
  ExpectImage(frame->image, want.frame);
  ExpectImage(frame->mask, want.mask);
  ExpectImage(frame->defaultPic, want.defaultPic);
}

// The whole tree of a kit skin, field by field.
void ExpectKitTree(const SKN_CONTROL* root, const KitSkin& want) {
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->type, SKN_CTRL_DIALOG);
  const auto* d = dynamic_cast<const SKN_DIALOG_CTRL_PROPE*>(root->prope);
  ASSERT_NE(d, nullptr);
  const KitDialog& k = want.dialog;
  EXPECT_EQ(Str(d->name), k.name);
  EXPECT_EQ((std::array<int, 3>{d->pageBtnRefer, d->fixPageButtonPos, d->fixHelpButtonPos}),
            (std::array<int, 3>{k.pageBtnRefer, k.fixPageButtonPos, k.fixHelpButtonPos}));
  EXPECT_EQ((std::array<int, 2>{d->compOffsetX, d->compOffsetY}), (std::array<int, 2>{k.compOffsetX, k.compOffsetY}));
  EXPECT_EQ((std::array<int, 4>{d->textMarginLeft, d->textMarginTop, d->textMarginRight, d->textMarginBottom}),
            (std::array<int, 4>{k.textMarginLeft, k.textMarginTop, k.textMarginRight, k.textMarginBottom}));
  ExpectStretch(*d, k.stretch);
  EXPECT_EQ(d->colorize, k.colorize);
  ExpectFont(d->compFont, k.compFont);
  ExpectFont(d->candFont, k.candFont);
  ExpectColour(d->cursorColor, k.cursorColor);
  EXPECT_EQ(d->cursorWeight, k.cursorWeight);
  EXPECT_EQ((std::array<int, 4>{d->dividerLeft, d->dividerTop, d->dividerRight, d->dividerBottom}),
            (std::array<int, 4>{k.dividerLeft, k.dividerTop, k.dividerRight, k.dividerBottom}));
  ExpectImage(d->image, k.background);

  ASSERT_EQ(root->childCount, 5);
  ExpectImageBox(root->children[0], want.divider);
  ExpectImageBox(root->children[1], want.logo);
  ExpectButton(root->children[2], want.pageUp);
  ExpectButton(root->children[3], want.pageDown);
  ExpectPicFrame(root->children[4], want.picFrame);
  for (int i = 5; i < 10; ++i) EXPECT_EQ(root->children[i], nullptr);
}

void ExpectKitInfo(const SKN_INFO* info, const KitInfo& want) {
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Str(info->version), want.version);
  EXPECT_EQ(Str(info->guid), want.guid);
  EXPECT_EQ(Str(info->name), want.name);
  EXPECT_EQ(Str(info->description), want.description);
  EXPECT_EQ(Str(info->style), want.style);
  EXPECT_EQ(Str(info->time), want.time);
  EXPECT_EQ(Str(info->author), want.author);
  EXPECT_EQ(Str(info->account), want.account);
  EXPECT_EQ(Str(info->email), want.email);
  EXPECT_EQ(Str(info->blog), want.blog);
  EXPECT_EQ(info->frameSkin, want.frameSkin);
  EXPECT_EQ(info->type, want.type);
}

// ---- jpys packages ----

TEST(SknJpys, UnpacksToTheSknBytesWhateverTheValueAtFour) {
  const Bytes skn = GoodSkn();
  const std::string dir = jxtest::MakeTempDir("jpys");
  for (uint32_t valueAt4 : {0u, 1u, 0x00020001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(valueAt4);
    const std::string jpys = dir + "/skin.jpys";
    ASSERT_TRUE(WriteFile(jpys, WrapJpys(skn, {.valueAt4 = valueAt4})));
    unsigned char* image = kNoImage;
    int size = kNoSize;
    ASSERT_TRUE(SKN_UnzipJpysToBuffer(jpys.c_str(), &image, &size));
    ASSERT_EQ(size, static_cast<int>(skn.size()));
    EXPECT_TRUE(std::equal(skn.begin(), skn.end(), image));
    std::free(image);

    const std::string target = dir + "/skin.skn";
    ASSERT_TRUE(SKN_UnzipJpysToFile(jpys.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), skn);
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"skin.jpys", "skin.skn"})) << "a side file was left behind";
  }
}

TEST(SknJpys, TheMostCompressibleImageStillUnpacks) {
  // Zeros deflate about 1028 to 1: a declared size that large for its body
  // is met, and is not refused as more than the body can hold.
  const Bytes zeros(16u << 20, 0);
  const std::string jpys = jxtest::MakeTempDir("zeros") + "/zeros.jpys";
  const Bytes package = WrapJpys(zeros);
  ASSERT_GT(zeros.size() / (package.size() - 12), 1020u);
  ASSERT_TRUE(WriteFile(jpys, package));
  unsigned char* image = nullptr;
  int size = 0;
  ASSERT_TRUE(SKN_UnzipJpysToBuffer(jpys.c_str(), &image, &size));
  EXPECT_EQ(size, static_cast<int>(zeros.size()));
  EXPECT_TRUE(std::all_of(image, image + size, [](unsigned char b) { return b == 0; }));
  std::free(image);
}

TEST(SknJpys, UnpackingToAFileReplacesItWholeAsAPrivateFile) {
  const Bytes skn = GoodSkn();
  const std::string dir = jxtest::MakeTempDir("replace");
  const std::string jpys = dir + "/skin.jpys", target = dir + "/skin.skn";
  ASSERT_TRUE(WriteFile(jpys, WrapJpys(skn)));
  // A longer file of other bytes, readable by all: replaced, not overwritten
  // in place, so nothing of it remains and the new file is the user's alone.
  ASSERT_TRUE(WriteFile(target, Bytes(skn.size() * 2, 0x55)));
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  ASSERT_TRUE(SKN_UnzipJpysToFile(jpys.c_str(), target.c_str()));
  EXPECT_EQ(ReadFile(target), skn);
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"skin.jpys", "skin.skn"}));

  // A target whose folder is missing, or that is a folder: false, and no
  // side file anywhere.
  EXPECT_FALSE(SKN_UnzipJpysToFile(jpys.c_str(), (dir + "/missing/skin.skn").c_str()));
  ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
  EXPECT_FALSE(SKN_UnzipJpysToFile(jpys.c_str(), (dir + "/folder").c_str()));
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"folder", "skin.jpys", "skin.skn"}));
  EXPECT_TRUE(FolderNames(dir + "/folder").empty());
}

TEST(SknJpys, RefusesBadPackagesAndTouchesNothing) {
  const Bytes skn = GoodSkn();
  const Bytes good = WrapJpys(skn);
  const uint32_t n = static_cast<uint32_t>(skn.size());
  Bytes wrongMagic = good;
  wrongMagic[3] = 'K';
  const struct {
    const char* what;
    Bytes package;
  } cases[] = {
      {"empty file", {}},
      {"11 bytes", Bytes(good.begin(), good.begin() + 11)},
      {"header only", Bytes(good.begin(), good.begin() + 12)},
      {"wrong magic", wrongMagic},
      {"corrupt body", WrapJpys(skn, {.corruptBody = true})},
      {"short body", WrapJpys(skn, {.truncateBody = true})},
      {"declared one more (inflates short)", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = n + 1})},
      {"declared one less (does not fit)", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = n - 1})},
      {"declared zero", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = 0})},
      {"declared 2^31 - 1", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = 0x7FFFFFFFu})},
      {"declared 2^31", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = 0x80000000u})},
      {"declared 2^32 - 1", WrapJpys(skn, {.overrideDeclaredSize = true, .declaredSize = 0xFFFFFFFFu})},
  };
  const std::string dir = jxtest::MakeTempDir("badjpys");
  const std::string target = dir + "/skin.skn";
  const Bytes old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFile(target, old));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string jpys = dir + "/bad.jpys";
    ASSERT_TRUE(WriteFile(jpys, c.package));
    unsigned char* image = kNoImage;
    int size = kNoSize;
    EXPECT_FALSE(SKN_UnzipJpysToBuffer(jpys.c_str(), &image, &size));
    EXPECT_EQ(image, kNoImage);
    EXPECT_EQ(size, kNoSize);
    EXPECT_FALSE(SKN_UnzipJpysToFile(jpys.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"bad.jpys", "skin.skn"}));
  }
  // A missing package, a folder and null arguments.
  unsigned char* image = kNoImage;
  int size = kNoSize;
  const std::string jpys = dir + "/good.jpys";
  ASSERT_TRUE(WriteFile(jpys, good));
  EXPECT_FALSE(SKN_UnzipJpysToBuffer((dir + "/missing.jpys").c_str(), &image, &size));
  EXPECT_FALSE(SKN_UnzipJpysToBuffer(dir.c_str(), &image, &size));
  EXPECT_FALSE(SKN_UnzipJpysToBuffer(nullptr, &image, &size));
  EXPECT_FALSE(SKN_UnzipJpysToBuffer(jpys.c_str(), nullptr, &size));
  EXPECT_FALSE(SKN_UnzipJpysToBuffer(jpys.c_str(), &image, nullptr));
  EXPECT_EQ(image, kNoImage);
  EXPECT_EQ(size, kNoSize);
  EXPECT_FALSE(SKN_UnzipJpysToFile(nullptr, target.c_str()));
  EXPECT_FALSE(SKN_UnzipJpysToFile(jpys.c_str(), nullptr));
  EXPECT_EQ(ReadFile(target), old);
}

TEST(SknJpys, APackageAboveTheSkinLimitIsRefusedBeforeItIsUnpacked) {
  // Zeros deflate about 1028 to 1: a 33 KB package declares and holds one
  // byte more than the skn image limit. Refused from its header, so nothing
  // of that size is allocated or written; the limit itself still unpacks.
  const std::string dir = jxtest::MakeTempDir("bigjpys");
  const std::string target = dir + "/skin.skn";
  const Bytes old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFile(target, old));
  const auto limit = static_cast<size_t>(jxlimits::kMaxSkinImageBytes);
  {
    const std::string jpys = dir + "/over.jpys";
    const Bytes package = WrapJpys(Bytes(limit + 1, 0));
    ASSERT_LT(package.size(), 64u * 1024);
    ASSERT_TRUE(WriteFile(jpys, package));
    unsigned char* image = kNoImage;
    int size = kNoSize;
    EXPECT_FALSE(SKN_UnzipJpysToBuffer(jpys.c_str(), &image, &size));
    EXPECT_EQ(image, kNoImage);
    EXPECT_FALSE(SKN_UnzipJpysToFile(jpys.c_str(), target.c_str()));
    EXPECT_EQ(ReadFile(target), old);
    ASSERT_EQ(::unlink(jpys.c_str()), 0);
  }
  {
    // Streamed into the file a piece at a time, byte for byte.
    const std::string jpys = dir + "/limit.jpys";
    ASSERT_TRUE(WriteFile(jpys, WrapJpys(Bytes(limit, 0))));
    ASSERT_TRUE(SKN_UnzipJpysToFile(jpys.c_str(), target.c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), limit);
  }
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"limit.jpys", "skin.skn"}));
}

TEST(SknJpys, PackagesThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  // A FIFO named like a package has no writer: opening it for reading the
  // ordinary way would wait for one for ever.
  const std::string dir = jxtest::MakeTempDir("fifojpys");
  const std::string fifo = dir + "/skin.jpys";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string target = dir + "/skin.skn";
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir}) {
    SCOPED_TRACE(path);
    unsigned char* image = kNoImage;
    int size = kNoSize;
    EXPECT_FALSE(SKN_UnzipJpysToBuffer(path.c_str(), &image, &size));
    EXPECT_EQ(image, kNoImage);
    EXPECT_FALSE(SKN_UnzipJpysToFile(path.c_str(), target.c_str()));
  }
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"skin.jpys"}));
}

TEST(SknExtract, XmlStreamsAboveTheLimitReadAsMissing) {
  // Each stream padded with a comment to the limit, or one byte past it: at
  // the limit it reads; past it, its record is absent and the other still
  // reads.
  auto padded = [](std::string xml, int64_t size) {
    const std::string open = "<!--", close = "-->";
    const auto pad = static_cast<size_t>(size) - xml.size() - open.size() - close.size();
    return xml + open + std::string(pad, 'x') + close;
  };
  const int64_t limit = jxlimits::kMaxSkinXmlBytes;
  for (int64_t size : {limit, limit + 1}) {
    for (bool control : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (control ? " control" : " info"));
      SkinContent content = ContentOf(GoodSkin());
      std::string& xml = control ? *content.controlXml : *content.infoXml;
      xml = padded(xml, size);
      ASSERT_EQ(static_cast<int64_t>(xml.size()), size);
      Tree tree;
      Info info;
      ASSERT_TRUE(Extract(Via::Buffer, SkinSkn(content), &tree.p, &info.p));
      const bool within = size <= limit;
      EXPECT_EQ(tree.p != nullptr, within || !control);
      EXPECT_EQ(info.p != nullptr, within || control);
    }
  }
}

// ---- The image budget of a document ----

// A dialog whose `copies` image boxes (in nested dialogs of up to ten
// children each) all name the one noise image "big.png" of the document.
SkinContent SharedImageSkin(int copies) {
  auto box = [] {
    XmlControl c;
    c.cls = "ImageBox";
    c.members.push_back({"PY_IMAGEBOX_BKGROUND", {{"PYCS_NORMAL", "big.png"}}});
    return c;
  };
  XmlControl root;
  root.cls = "UniteDialog";
  root.members.push_back({"Name", {{"name", "shared"}}});
  std::vector<XmlControl*> open{&root};
  for (int made = 0; made < copies;) {
    XmlControl* holder = open.front();
    if (holder->children.size() == 9) {
      // The tenth slot holds the next level.
      XmlControl inner;
      inner.cls = "ImageBox";
      holder->children.push_back(inner);
      open.erase(open.begin());
      open.push_back(&holder->children.back());
      continue;
    }
    holder->children.push_back(box());
    ++made;
  }
  SkinContent content;
  content.controlXml = ControlXml(root);
  content.infoXml = InfoXml(InfoOf(GoodSkin()));
  content.images.emplace_back("big.png", EncodePng(NoiseImage(96, 96, 7)));
  return content;
}

int64_t ImageBytes(const SKN_CONTROL* root) {
  int64_t total = 0;
  std::vector<const SKN_CONTROL*> pending{root};
  while (!pending.empty()) {
    const SKN_CONTROL* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    if (node->prope != nullptr) total += node->prope->image.size;
    for (int i = 0; i < node->childCount; ++i) pending.push_back(node->children[i]);
  }
  return total;
}

TEST(SknBudget, ImagesNamedByManyControlsShareOneBudgetPerDocument) {
  // The image is most of the document: three copies fit in four times the
  // document's size; eight do not, nor do 95 in nested dialogs (which once
  // took one copy each, 95 times the package).
  const struct {
    int copies;
    bool tree;
  } cases[] = {{1, true}, {3, true}, {8, false}, {95, false}};
  for (const auto& c : cases) {
    for (Via via : {Via::Buffer, Via::File}) {
      SCOPED_TRACE(std::to_string(c.copies) + " copies from " + ViaName(via));
      const Bytes skn = SkinSkn(SharedImageSkin(c.copies));
      const int64_t image = static_cast<int64_t>(EncodePng(NoiseImage(96, 96, 7)).size());
      ASSERT_EQ(image * c.copies <= jxlimits::SkinImageBudget(static_cast<int64_t>(skn.size())), c.tree);
      Tree tree;
      Info info;
      const bool ok = Extract(via, skn, &tree.p, &info.p);
      // The information is read whatever the images cost.
      ASSERT_TRUE(ok);
      EXPECT_NE(info.p, nullptr);
      if (!c.tree) {
        EXPECT_EQ(tree.p, nullptr);
        Tree alone;
        EXPECT_FALSE(Extract(via, skn, &alone.p, nullptr));
        continue;
      }
      ASSERT_NE(tree.p, nullptr);
      EXPECT_EQ(ImageBytes(tree.p), image * c.copies);
      EXPECT_LE(ImageBytes(tree.p), jxlimits::SkinImageBudget(static_cast<int64_t>(skn.size())));
    }
  }
}

// ---- Reading the kit's skins ----

TEST(SknExtract, KitSkinsReadFromFileAndMemoryEqualTheirXml) {
  const struct {
    const char* what;
    const KitSkin* skin;
    int shift;
  } skins[] = {
      {"good", &GoodSkin(), 9}, {"good, 4096-byte sectors", &GoodSkin(), 12}, {"stretch 1", &Stretch1Skin(), 9}};
  for (const auto& s : skins) {
    for (Via via : {Via::File, Via::Buffer}) {
      SCOPED_TRACE(std::string(s.what) + " from " + ViaName(via));
      const Bytes skn = SkinSkn(ContentOf(*s.skin), nullptr, s.shift);
      Tree tree;
      Info info;
      ASSERT_TRUE(Extract(via, skn, &tree.p, &info.p));
      ExpectKitTree(tree.p, *s.skin);
      ExpectKitInfo(info.p, s.skin->info);
    }
  }
  EXPECT_EQ(Stretch1Skin().dialog.stretch.mode, 1);
}

TEST(SknExtract, EachOutputAloneIsFilledAndTheOtherLeftAlone) {
  const Bytes skn = GoodSkn();
  for (Via via : {Via::File, Via::Buffer}) {
    SCOPED_TRACE(ViaName(via));
    Tree tree;
    ASSERT_TRUE(Extract(via, skn, &tree.p, nullptr));
    ExpectKitTree(tree.p, GoodSkin());
    Info info;
    ASSERT_TRUE(Extract(via, skn, nullptr, &info.p));
    ExpectKitInfo(info.p, GoodSkin().info);
  }
}

TEST(SknExtract, AMissingOrBrokenXmlStreamLeavesItsOutputNull) {
  const struct {
    const char* what;
    BadSkin skin;
    bool treeBuilt, infoBuilt;
  } cases[] = {
      {"no control stream", BadSkin::NoControlXml, false, true},
      {"malformed control stream", BadSkin::MalformedControlXml, false, true},
      {"lower-case root class", BadSkin::LowerCaseRootClass, false, true},
      {"no info stream", BadSkin::NoInfoXml, true, false},
      {"malformed info stream", BadSkin::MalformedInfoXml, true, false},
  };
  for (const auto& c : cases) {
    const Bytes skn = SkinSkn(BadSkinContent(c.skin));
    for (Via via : {Via::File, Via::Buffer}) {
      SCOPED_TRACE(std::string(c.what) + " from " + ViaName(via));
      // Both asked: true with the one that was built, the other null.
      Tree tree{kNoControl};
      Info info{kNoInfo};
      ASSERT_TRUE(Extract(via, skn, &tree.p, &info.p));
      EXPECT_EQ(tree.p != nullptr, c.treeBuilt);
      EXPECT_EQ(info.p != nullptr, c.infoBuilt);
      if (c.treeBuilt) ExpectKitTree(tree.p, GoodSkin());
      if (c.infoBuilt) ExpectKitInfo(info.p, GoodSkin().info);
      // Only the missing one asked: false, untouched.
      Tree aloneTree{kNoControl};
      Info aloneInfo{kNoInfo};
      if (!c.treeBuilt) {
        EXPECT_FALSE(Extract(via, skn, &aloneTree.p, nullptr));
      } else {
        EXPECT_FALSE(Extract(via, skn, nullptr, &aloneInfo.p));
      }
      EXPECT_EQ(aloneTree.p, kNoControl);
      EXPECT_EQ(aloneInfo.p, kNoInfo);
    }
  }
}

TEST(SknExtract, ALowerCaseChildClassLeavesAnEmptySlot) {
  const Bytes skn = SkinSkn(BadSkinContent(BadSkin::LowerCaseChildClass));
  Tree tree;
  ASSERT_TRUE(SKN_ExtractFromSknBuffer(skn.data(), static_cast<int>(skn.size()), &tree.p, nullptr));
  ASSERT_NE(tree.p, nullptr);
  ASSERT_EQ(tree.p->childCount, 5);
  EXPECT_EQ(tree.p->children[1], nullptr);
  ExpectImageBox(tree.p->children[0], GoodSkin().divider);
  ExpectButton(tree.p->children[2], GoodSkin().pageUp);
}

TEST(SknExtract, ReadingFromMemoryCreatesNoFile) {
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  const std::string privateTmp = tmp;
  const std::set<std::string> before = FolderNames(privateTmp);
  const std::set<std::string> cwdBefore = FolderNames(".");
  const Bytes good = GoodSkn();
  Bytes bad = good;
  bad[kPrefix] ^= 0xFF;  // the signature
  for (const Bytes* skn : std::initializer_list<const Bytes*>{&good, &bad}) {
    Tree tree;
    Info info;
    EXPECT_EQ(SKN_ExtractFromSknBuffer(skn->data(), static_cast<int>(skn->size()), &tree.p, &info.p), skn == &good);
  }
  EXPECT_EQ(FolderNames(privateTmp), before);
  EXPECT_EQ(FolderNames("."), cwdBefore);
}

// ---- Refusals ----

struct Refusal {
  std::string what;
  Bytes skn;
  bool askInfo = true;  // false: only the control tree is asked for
};

std::vector<Refusal> RefusalTable() {
  CfbLayout layout;
  const Bytes good = GoodSkn(&layout);
  const Bytes document(good.begin() + kPrefix, good.end() - static_cast<long>(GoodSkin().trailing.size()));
  std::vector<Refusal> table;
  const auto damaged = [&](const std::string& what, auto poke, bool askInfo = true) {
    Bytes skn = good;
    poke(skn);
    table.push_back({what, std::move(skn), askInfo});
  };
  const auto header32 = [&](uint32_t field, uint32_t value) {
    return [=](Bytes& b) { PokeU32(b, kPrefix + field, value); };
  };
  const auto header16 = [&](uint32_t field, uint16_t value) {
    return [=](Bytes& b) { PokeU16(b, kPrefix + field, value); };
  };

  Bytes prefixOnly = WrapSkn({});
  table.push_back({"a 276-byte file", prefixOnly});
  {
    Bytes longer = good;
    longer.push_back(0);
    table.push_back({"one byte more than the prefix says", longer});
    table.push_back({"one byte less than the prefix says", Bytes(good.begin(), good.end() - 1)});
  }
  table.push_back({"a bare compound document", document});
  damaged("wrong prefix magic", [](Bytes& b) { b[0] = 'X'; });
  damaged("wrong signature", [](Bytes& b) { b[kPrefix + 7] ^= 0x01; });
  damaged("threshold 4095", header32(kHdrThreshold, 4095));
  damaged("b_shift 6", header16(kHdrBShift, 6));
  damaged("b_shift 31", header16(kHdrBShift, 31));
  damaged("s_shift above b_shift", header16(kHdrSShift, 10));
  damaged("num_bat 0", header32(kHdrNumBat, 0));
  damaged("num_bat 110, num_mbat 0", [](Bytes& b) {
    PokeU32(b, kPrefix + kHdrNumBat, 110);
    PokeU32(b, kPrefix + kHdrNumMbat, 0);
  });
  damaged("num_bat 108, num_mbat 1", [](Bytes& b) {
    PokeU32(b, kPrefix + kHdrNumBat, 108);
    PokeU32(b, kPrefix + kHdrNumMbat, 1);
  });
  {
    // The prefix and the length agree, but the document ends inside its
    // header.
    table.push_back({"a header cut short", WrapSkn(Bytes(document.begin(), document.begin() + 300))});
  }
  damaged("more FAT sectors than the document holds", [](Bytes& b) {
    PokeU32(b, kPrefix + kHdrNumBat, 0x10000000);
    PokeU32(b, kPrefix + kHdrNumMbat, 0x300000);
  });
  damaged("more DIFAT sectors than the document holds", [](Bytes& b) {
    PokeU32(b, kPrefix + kHdrNumBat, 200);
    PokeU32(b, kPrefix + kHdrNumMbat, 0xFFFFFFFF);
  });
  damaged("a directory chain without a record", header32(kHdrDirentStart, 0xFFFFFFFE));

  // The control stream's first sector names itself: its chain ends there,
  // so only its first sector of XML is read and the text does not parse.
  {
    const std::string path = std::string("/") + kControlStream;
    const std::vector<uint32_t>* chain = layout.chainOf(path);
    const size_t xmlSize = BadSkinContent(BadSkin::NoInfoXml).controlXml->size();
    if (chain != nullptr && !chain->empty()) {
      const uint32_t first = chain->front();
      const uint32_t at = xmlSize < 4096 ? layout.miniFatValueOffset.at(first) : layout.fatValueOffset.at(first);
      damaged(
          "a circular chain", [&](Bytes& b) { PokeU32(b, kPrefix + at, first); }, false);
    }
    // The root's child is the info stream, whose sibling links name itself:
    // the search ends without reaching the control stream.
    const uint32_t info = layout.entryOf(std::string("/") + kInfoStream);
    const uint32_t root = layout.entryOffset.at(0), self = layout.entryOffset.at(info);
    damaged(
        "sibling links in a loop",
        [&](Bytes& b) {
          PokeU32(b, kPrefix + root + kDirChild, info);
          PokeU32(b, kPrefix + self + kDirLeft, info);
          PokeU32(b, kPrefix + self + kDirRight, info);
        },
        false);
  }
  table.push_back({"malformed control XML", SkinSkn(BadSkinContent(BadSkin::MalformedControlXml)), false});
  table.push_back({"lower-case class", SkinSkn(BadSkinContent(BadSkin::LowerCaseRootClass)), false});
  table.push_back({"no XML at all", SkinSkn(BadSkinContent(BadSkin::NoXml))});
  return table;
}

TEST(SknExtract, RefusalsGiveFalseAndLeaveTheOutputsAlone) {
  for (const Refusal& r : RefusalTable()) {
    for (Via via : {Via::File, Via::Buffer}) {
      SCOPED_TRACE(r.what + " from " + ViaName(via));
      Tree tree{kNoControl};
      Info info{kNoInfo};
      EXPECT_FALSE(Extract(via, r.skn, &tree.p, r.askInfo ? &info.p : nullptr));
      EXPECT_EQ(tree.p, kNoControl);
      EXPECT_EQ(info.p, kNoInfo);
    }
  }
}

TEST(SknExtract, RefusesMissingArguments) {
  const Bytes skn = GoodSkn();
  const std::string path = jxtest::MakeTempDir("args") + "/skin.skn";
  ASSERT_TRUE(WriteFile(path, skn));
  Tree tree{kNoControl};
  Info info{kNoInfo};
  EXPECT_FALSE(SKN_ExtractFromSknFile(path.c_str(), nullptr, nullptr));
  EXPECT_FALSE(SKN_ExtractFromSknFile(nullptr, &tree.p, &info.p));
  EXPECT_FALSE(SKN_ExtractFromSknFile((path + ".missing").c_str(), &tree.p, &info.p));
  EXPECT_FALSE(SKN_ExtractFromSknBuffer(skn.data(), static_cast<int>(skn.size()), nullptr, nullptr));
  EXPECT_FALSE(SKN_ExtractFromSknBuffer(nullptr, static_cast<int>(skn.size()), &tree.p, &info.p));
  EXPECT_FALSE(SKN_ExtractFromSknBuffer(skn.data(), 0, &tree.p, &info.p));
  EXPECT_FALSE(SKN_ExtractFromSknBuffer(skn.data(), -1, &tree.p, &info.p));
  EXPECT_EQ(tree.p, kNoControl);
  EXPECT_EQ(info.p, kNoInfo);
}

TEST(SknRelease, AcceptsNullAndTreesWithEmptySlots) {
  EXPECT_TRUE(SKN_ReleaseControl(nullptr));
  EXPECT_TRUE(SKN_ReleaseInfo(nullptr));
  // Slots beyond childCount are not the tree's: a stray pointer there is
  // never touched. The sanitizer build reports any leak or double free.
  auto* root = new SKN_CONTROL;
  root->prope = new SKN_DIALOG_CTRL_PROPE;
  root->prope->name = strdup("root");
  root->childCount = 3;
  root->children[1] = new SKN_CONTROL;
  root->children[1]->type = SKN_CTRL_PICFRAME;
  auto* frame = new SKN_PICFRAME_CTRL_PROPE;
  frame->mask.data = static_cast<uint8_t*>(std::malloc(4));
  frame->mask.size = 4;
  root->children[1]->prope = frame;
  root->children[2] = new SKN_CONTROL;  // no property record
  SKN_CONTROL stray;
  root->children[5] = &stray;
  EXPECT_TRUE(SKN_ReleaseControl(root));

  auto* info = new SKN_INFO;
  info->guid = strdup("guid");
  info->blog = strdup("blog");
  EXPECT_TRUE(SKN_ReleaseInfo(info));
}

// ---- Damage table ----
//
// Every header field, table value, directory link and field the kit can
// reach, and truncations, applied to the good skin and read from memory:
// nothing may crash or leak (the sanitizer build checks), a refusal leaves
// the outputs alone, and whatever is handed out is a well-formed tree.

void ExpectSaneImage(const SKN_IMAGE_BUFFER& image, size_t limit) {
  if (image.name != nullptr) (void)std::strlen(image.name);
  EXPECT_GE(image.size, 0);
  EXPECT_LE(static_cast<size_t>(image.size), limit);
  EXPECT_EQ(image.data != nullptr, image.size > 0);
  if (image.size > 0) {
    // Touch every byte: the sanitizer reports a buffer shorter than its size.
    unsigned sum = 0;
    for (int i = 0; i < image.size; ++i) sum += image.data[i];
    (void)sum;
  }
}

void ExpectSaneTree(const SKN_CONTROL* root, size_t limit) {
  std::vector<const SKN_CONTROL*> pending{root};
  while (!pending.empty()) {
    const SKN_CONTROL* node = pending.back();
    pending.pop_back();
    ASSERT_GE(node->childCount, 0);
    ASSERT_LE(node->childCount, 10);
    ASSERT_NE(node->prope, nullptr);
    const SKN_CTRL_PROPE* p = node->prope;
    if (p->name != nullptr) (void)std::strlen(p->name);
    ExpectSaneImage(p->image, limit);
    switch (node->type) {
      case SKN_CTRL_DIALOG: {
        const auto* d = dynamic_cast<const SKN_DIALOG_CTRL_PROPE*>(p);
        ASSERT_NE(d, nullptr);
        for (const char* s : {d->compFont.chName, d->compFont.enName, d->candFont.chName, d->candFont.enName})
          if (s != nullptr) (void)std::strlen(s);
        break;
      }
      case SKN_CTRL_IMAGEBOX:
        ASSERT_NE(dynamic_cast<const SKN_IMAGEBOX_CTRL_PROPE*>(p), nullptr);
        break;
      case SKN_CTRL_BUTTON: {
        const auto* b = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(p);
        ASSERT_NE(b, nullptr);
        if (b->tips != nullptr) (void)std::strlen(b->tips);
        break;
      }
      case SKN_CTRL_PICFRAME: {
        const auto* f = dynamic_cast<const SKN_PICFRAME_CTRL_PROPE*>(p);
        ASSERT_NE(f, nullptr);
        ExpectSaneImage(f->mask, limit);
        ExpectSaneImage(f->defaultPic, limit);
        break;
      }
      default:
        GTEST_FAIL() << "control type " << node->type;
    }
    for (int i = 0; i < node->childCount; ++i)
      if (node->children[i] != nullptr) pending.push_back(node->children[i]);
  }
}

void ExpectSaneInfo(const SKN_INFO* info) {
  for (const char* s : {info->version, info->guid, info->name, info->description, info->style, info->time, info->author,
                        info->account, info->email, info->blog})
    if (s != nullptr) (void)std::strlen(s);
}

struct Damage {
  std::string what;
  Bytes skn;
};

void RunDamageTable(const std::vector<Damage>& table) {
  ASSERT_FALSE(table.empty());
  int opened = 0;
  for (const Damage& d : table) {
    SCOPED_TRACE(d.what);
    Tree tree{kNoControl};
    Info info{kNoInfo};
    const bool ok = SKN_ExtractFromSknBuffer(d.skn.data(), static_cast<int>(d.skn.size()), &tree.p, &info.p);
    if (!ok) {
      EXPECT_EQ(tree.p, kNoControl);
      EXPECT_EQ(info.p, kNoInfo);
      continue;
    }
    ++opened;
    ASSERT_TRUE(tree.p != nullptr || info.p != nullptr);
    if (tree.p != nullptr) ExpectSaneTree(tree.p, d.skn.size());
    if (info.p != nullptr) ExpectSaneInfo(info.p);
    if (testing::Test::HasFatalFailure()) return;
  }
  // Not every damage refuses the document: the table reaches past the
  // checks into the reading of streams.
  EXPECT_GT(opened, 0);
}

// Values written over a 32-bit field: the table's markers, its edges and
// counts no document holds.
std::vector<uint32_t> Values32(uint32_t original, uint32_t self, uint32_t count) {
  std::vector<uint32_t> values = {0,          1,          original + 1, original - 1, self,       count,     count - 1,
                                  0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE,   0xFFFFFFFD,   0xFFFFFFFC, 0x00010000};
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  values.erase(std::remove(values.begin(), values.end(), original), values.end());
  return values;
}

void Poke32Cases(std::vector<Damage>& table, const Bytes& skn, const std::string& what, size_t offset, uint32_t self,
                 uint32_t count) {
  const uint32_t original = U32At(skn, offset);
  for (uint32_t v : Values32(original, self, count)) {
    Bytes damaged = skn;
    PokeU32(damaged, offset, v);
    table.push_back({what + " = " + std::to_string(v), std::move(damaged)});
  }
}

std::vector<Damage> HeaderDamage(int shift) {
  CfbLayout layout;
  const Bytes skn = GoodSkn(&layout, shift);
  std::vector<Damage> table;
  for (uint32_t field : {kHdrBShift, kHdrSShift}) {
    for (uint32_t v = 0; v <= 40; ++v) {
      Bytes damaged = skn;
      PokeU16(damaged, kPrefix + field, static_cast<uint16_t>(v));
      table.push_back({"shift at " + std::to_string(field) + " = " + std::to_string(v), std::move(damaged)});
    }
    Bytes damaged = skn;
    PokeU16(damaged, kPrefix + field, 0xFFFF);
    table.push_back({"shift at " + std::to_string(field) + " = 65535", std::move(damaged)});
  }
  for (uint32_t field = kHdrNumBat; field < kHdrBatBlocks + 16; field += 4)
    Poke32Cases(table, skn, "header word " + std::to_string(field), kPrefix + field, 0, layout.sectorCount);
  for (uint32_t offset = 0; offset < 8; ++offset) {
    Bytes damaged = skn;
    damaged[kPrefix + offset] ^= 0x20;
    table.push_back({"signature byte " + std::to_string(offset), std::move(damaged)});
  }
  return table;
}

TEST(SknDamage, HeaderFields) {
  RunDamageTable(HeaderDamage(9));
  RunDamageTable(HeaderDamage(12));
}

TEST(SknDamage, FatValues) {
  CfbLayout layout;
  const Bytes skn = GoodSkn(&layout);
  std::vector<Damage> table;
  const uint32_t count = static_cast<uint32_t>(layout.fatValueOffset.size());
  for (uint32_t n = 0; n < count; ++n) {
    const size_t at = kPrefix + layout.fatValueOffset[n];
    const uint32_t original = U32At(skn, at);
    // Past the last used sector only a few values: those entries are free.
    if (original == 0xFFFFFFFF && n > layout.sectorCount + 1) continue;
    Poke32Cases(table, skn, "FAT value " + std::to_string(n), at, n, count);
  }
  RunDamageTable(table);
}

TEST(SknDamage, MiniFatValues) {
  CfbLayout layout;
  const Bytes skn = GoodSkn(&layout);
  std::vector<Damage> table;
  const uint32_t count = static_cast<uint32_t>(layout.miniFatValueOffset.size());
  ASSERT_GT(count, 0u);
  for (uint32_t n = 0; n < count; ++n) {
    const size_t at = kPrefix + layout.miniFatValueOffset[n];
    if (U32At(skn, at) == 0xFFFFFFFF && n > 0 && U32At(skn, at - 4) == 0xFFFFFFFF) continue;
    Poke32Cases(table, skn, "mini FAT value " + std::to_string(n), at, n, count);
  }
  RunDamageTable(table);
}

TEST(SknDamage, DirectoryRecords) {
  CfbLayout layout;
  const Bytes skn = GoodSkn(&layout);
  std::vector<Damage> table;
  const uint32_t entries = static_cast<uint32_t>(layout.entryOffset.size());
  ASSERT_GE(entries, 11u);
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t record = kPrefix + layout.entryOffset[e];
    const std::string name = "entry " + std::to_string(e);
    for (uint32_t field : {kDirLeft, kDirRight, kDirChild, kDirStart, kDirSize})
      Poke32Cases(table, skn, name + " field " + std::to_string(field), record + field, e, entries);
    for (uint16_t length : {0, 1, 2, 3, 39, 40, 41, 64, 65, 0xFFFF}) {
      Bytes damaged = skn;
      PokeU16(damaged, record + kDirNameLength, length);
      table.push_back({name + " name length " + std::to_string(length), std::move(damaged)});
    }
    for (uint8_t type : {0, 1, 2, 3, 4, 5, 6, 0xFF}) {
      Bytes damaged = skn;
      damaged[record + kDirType] = type;
      table.push_back({name + " type " + std::to_string(type), std::move(damaged)});
    }
    for (uint8_t unit : {0, 0x1F, 0x2F, 0xFF}) {
      Bytes damaged = skn;
      damaged[record] = unit;
      damaged[record + 1] = unit == 0xFF ? 0xD8 : 0;  // a lone surrogate half
      table.push_back({name + " first unit " + std::to_string(unit), std::move(damaged)});
    }
  }
  RunDamageTable(table);
}

TEST(SknDamage, DocumentChains) {
  // The sectors of the directory, the mini FAT and the mini stream, and
  // every FAT sector number in the header.
  CfbLayout layout;
  const Bytes skn = GoodSkn(&layout);
  std::vector<Damage> table;
  for (const auto* chain : {&layout.dirChain, &layout.miniFatChain, &layout.miniStreamChain})
    for (uint32_t sector : *chain)
      Poke32Cases(table, skn, "chain sector " + std::to_string(sector), kPrefix + layout.fatValueOffset.at(sector),
                  sector, layout.sectorCount);
  for (size_t i = 0; i < layout.fatSectors.size(); ++i)
    Poke32Cases(table, skn, "FAT sector number " + std::to_string(i), kPrefix + kHdrBatBlocks + 4 * i,
                layout.fatSectors[i], layout.sectorCount);
  // Every stream's first sector through the FAT and the mini FAT.
  for (const auto& [path, chain] : layout.chains) {
    if (chain.size() < 2) continue;
    const uint32_t entry = layout.entryOf(path);
    const size_t size = U32At(skn, kPrefix + layout.entryOffset.at(entry) + kDirSize);
    const uint32_t at = size < 4096 ? layout.miniFatValueOffset.at(chain[0]) : layout.fatValueOffset.at(chain[0]);
    Poke32Cases(table, skn, path + " link 0", kPrefix + at, chain[0], static_cast<uint32_t>(chain.size()));
  }
  RunDamageTable(table);
}

TEST(SknDamage, DifatDocument) {
  CfbLayout layout;
  const Bytes skn = SkinSkn(ContentOf(GoodSkin()), &layout, 9, 130);
  {
    // The undamaged DIFAT document reads whole.
    Tree tree;
    Info info;
    ASSERT_TRUE(SKN_ExtractFromSknBuffer(skn.data(), static_cast<int>(skn.size()), &tree.p, &info.p));
    ExpectKitTree(tree.p, GoodSkin());
  }
  ASSERT_FALSE(layout.difatSectors.empty());
  std::vector<Damage> table;
  for (uint32_t field : {kHdrNumBat, kHdrMbatStart, kHdrNumMbat})
    Poke32Cases(table, skn, "header word " + std::to_string(field), kPrefix + field, 0, layout.sectorCount);
  for (uint32_t sector : layout.difatSectors) {
    const size_t base = kPrefix + layout.sectorOffset(sector);
    for (uint32_t word = 0; word < layout.sectorSize / 4; word += (word < 4 || word > 120) ? 1 : 13)
      Poke32Cases(table, skn, "DIFAT sector " + std::to_string(sector) + " word " + std::to_string(word),
                  base + 4 * word, sector, layout.sectorCount);
  }
  RunDamageTable(table);
}

TEST(SknDamage, Truncations) {
  const Bytes skn = GoodSkn();
  const uint32_t trailing = static_cast<uint32_t>(GoodSkin().trailing.size());
  const size_t document = skn.size() - kPrefix - trailing;
  std::vector<Damage> table;
  std::vector<size_t> cuts;
  for (size_t cut = 1; cut < document; cut += 97) cuts.push_back(cut);
  for (size_t sector = 512; sector < document; sector += 512)
    for (size_t cut : {sector - 1, sector, sector + 1}) cuts.push_back(cut);
  for (size_t cut : cuts) {
    // The document cut short with a prefix that says so.
    Bytes doc(skn.begin() + kPrefix, skn.begin() + static_cast<long>(kPrefix + cut));
    table.push_back({"document of " + std::to_string(cut) + " bytes", WrapSkn(doc)});
    // The file cut short under the good prefix.
    table.push_back({"file of " + std::to_string(kPrefix + cut) + " bytes",
                     Bytes(skn.begin(), skn.begin() + static_cast<long>(kPrefix + cut))});
  }
  // Prefix sizes that still add up to the length modulo 2^32, with a
  // document size beyond the file.
  for (uint32_t extra : {1u, 512u, 0x7FFFFFFFu, 0xFFFFFFFFu - static_cast<uint32_t>(document)}) {
    Bytes damaged = skn;
    PokeU32(damaged, 12, static_cast<uint32_t>(document) + extra);
    PokeU32(damaged, 8, trailing - extra);
    table.push_back({"document size " + std::to_string(extra) + " beyond", std::move(damaged)});
  }
  RunDamageTable(table);
}

}  // namespace

}  // namespace skn_api_tests
