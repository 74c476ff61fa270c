// The skin XML reader: control tree, member tables, value conversions, image
// streams and the skin information, each read from a small skn image built
// with the fixture kit's writer.
#include "ui/skn/skin_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/skn/pole.h"
#include "ui/skn/skn_api.h"
#include "ui/skn/tests/kit/cfb_writer.h"
#include "ui/skn/tests/kit/skn_pack.h"

namespace skin_xml_tests {
namespace {

using Streams = std::vector<std::pair<std::string, std::string>>;

// An skn image in memory and the storage opened over it.
class SknDoc {
 public:
  // When `layout` is given, the writer also records where each directory entry landed, which
  // RecordedSizeBeyondTheDocument uses to find the size field it overwrites.
  explicit SknDoc(const Streams& streams, sknkit::CfbLayout* layout = nullptr) {
    sknkit::CfbWriter writer;
    for (const auto& [path, bytes] : streams) writer.addStream(path, sknkit::Bytes(bytes.begin(), bytes.end()));
    m_document = writer.build(layout);
  }
  // Damage hooks reach the bare document before the storage opens.
  sknkit::Bytes& document() { return m_document; }
  // The document is wrapped and opened only on the first call, so edits made through document()
  // after that never reach the storage. A failed open is reported, but the storage is still
  // returned.
  POLE::Storage* storage() {
    if (!m_storage) {
      m_image = sknkit::WrapSkn(m_document);
      m_storage = std::make_unique<POLE::Storage>(m_image.data(), m_image.size());
      EXPECT_TRUE(m_storage->open());
    }
    return m_storage.get();
  }
  // Stays zero until storage() has run, because m_image is filled there.
  std::size_t imageSize() const { return m_image.size(); }

 private:
  // The bare compound document from the writer; damage hooks edit it in place.
  sknkit::Bytes m_document;
  // The wrapped skn image. It is a member rather than a local, so the pointer handed to the
  // storage refers to a buffer that lives as long as this SknDoc.
  sknkit::Bytes m_image;
  // Null until the first storage() call. It is declared after m_image, so it is destroyed before
  // the buffer it was opened over.
  std::unique_ptr<POLE::Storage> m_storage;
};

using ControlPtr = SknControlPtr;
using InfoPtr = SknInfoPtr;

// The stream that parseSkinControlXML reads; an image without it gives no control tree.
constexpr const char* kControlPath = "/skinConfig-unite-ver2.0.xml";
// The stream that parseSkinInfoXML reads; an image without it gives no information.
constexpr const char* kInfoPath = "/skininfo-ver2.0.xml";

// XML pieces.
std::string Item(const std::string& name, const std::string& value) {
  // Nothing is escaped, so names and values must not contain quotes, '<' or '&'.
  return "<item name=\"" + name + "\" value=\"" + value + "\"/>";
}
std::string Member(const std::string& name, const std::string& items) {
  return "<MEMBER name=\"" + name + "\">" + items + "</MEMBER>";
}
// A control whose members sit in CTRL_PROPE; ControlWithChildren adds a CTRL_CHILD element after
// it.
std::string Control(const std::string& cls, const std::string& members) {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + members + "</CTRL_PROPE></CONTROL>";
}
std::string ControlWithChildren(const std::string& cls, const std::string& members, const std::string& children) {
  return "<CONTROL class=\"" + cls + "\"><CTRL_PROPE>" + members + "</CTRL_PROPE><CTRL_CHILD>" + children +
         "</CTRL_CHILD></CONTROL>";
}
// Adds an XML declaration and a SKIN root. The reader does not require that root name, as
// RootMayHaveAnyNameAndTheFirstControlIsTaken shows.
std::string Skin(const std::string& controls) { return "<?xml version=\"1.0\"?><SKIN>" + controls + "</SKIN>"; }

// The control tree of a document holding `xml` as its control XML and the
// given other streams.
ControlPtr ParseControl(const std::string& xml, Streams others = {}) {
  // `others` is taken by value, so the caller's list stays unchanged; the control stream goes in
  // last.
  others.emplace_back(kControlPath, xml);
  SknDoc doc(others);
  // `doc` is destroyed when this returns, so every test that reads image bytes from the tree
  // relies on the tree not pointing into the storage.
  return ControlPtr(parseSkinControlXML(doc.storage()));
}

InfoPtr ParseInfo(const std::string& xml) {
  SknDoc doc(Streams{{kInfoPath, xml}});
  return InfoPtr(parseSkinInfoXML(doc.storage()));
}

// Casts without checking the control's type, so the caller must know which property struct the
// control carries.
template <typename T>
T* Prope(SKN_CONTROL* control) {
  return control == nullptr ? nullptr : static_cast<T*>(control->prope);
}

std::string Bytes(const SKN_IMAGE_BUFFER& image) {
  // The explicit size keeps zero bytes inside the image, which a C-string constructor would cut
  // off.
  return image.data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(image.data), image.size);
}

// Prints the three bytes in storage order, so "00 80 ff" means byte 0 is 0x00 and byte 2 is 0xff.
std::string Color(const SKN_COLOR color) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x %02x %02x", color[0], color[1], color[2]);
  return text;
}

// Turns null into a visible marker so EXPECT_EQ can compare absent and present strings without
// dereferencing null.
std::string Str(const char* text) { return text == nullptr ? "<null>" : text; }

// Image bytes with a zero byte and high bytes in them.
const std::string kBackground("\x89PNG\r\n\x1a\n\0background", 19);
// The lengths are written out because both literals contain a zero byte; kFrame also ends in the
// high byte 0xff.
const std::string kFrame("frame\0\xff", 7);

TEST(SkinXmlControl, DialogReadsEveryMemberOfItsTable) {
  // Member names follow the table's spellings, "Positon" included; OnlyTheTablesSpellingsAreRead
  // shows that the usual spelling is not read.
  const std::string members =
      Member("Name", Item("name", "主窗口")) + Member("PageBtnRefer", Item("refer", "3")) +
      Member("FixPageButtonPositon", Item("fix", "1")) + Member("FixHelpButtonPositon", Item("fix", "2")) +
      Member("CompOffset", Item("x", "5") + Item("y", "-6")) +
      Member("TextOutMargin", Item("left", "7") + Item("top", "8") + Item("right", "9") + Item("bottom", "10")) +
      Member("CompFont", Item("chfont_name", "宋体") + Item("enfont_name", "Arial") + Item("chfont_size", "14") +
                             Item("chfont_bold", "1") + Item("enfont_size", "12") + Item("enfont_bold", "0") +
                             Item("chinese_color", "FF8000") + Item("english_color", "123456")) +
      Member("CandFont", Item("chfont_name", "黑体") + Item("enfont_name", "Tahoma") + Item("chfont_size", "16") +
                             Item("chfont_bold", "0") + Item("enfont_size", "13") + Item("enfont_bold", "1") +
                             Item("normal_color", "0000FF") + Item("hot_color", "00FF00")) +
      Member("Cursor", Item("color", "ABCDEF") + Item("weight", "2")) +
      Member("DividerLine", Item("left", "11") + Item("top", "12") + Item("right", "13") + Item("bottom", "14")) +
      Member("Colorize", Item("colorize", "1")) +
      Member("Stretch",
             Item("mode", "1") + Item("left", "15") + Item("top", "16") + Item("right", "17") + Item("bottom", "18")) +
      Member("PY_DIALOG_BKGROUND", Item("PYCS_NORMAL", "bg.png"));
  // The item value "bg.png" is found as the stream "/bg.png", so the image name gets a leading
  // slash when the stream is looked up.
  ControlPtr root = ParseControl(Skin(Control("UniteDialog", members)), {{"/bg.png", kBackground}});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->type, SKN_CTRL_DIALOG);
  EXPECT_EQ(root->childCount, 0);
  auto* d = Prope<SKN_DIALOG_CTRL_PROPE>(root.get());
  EXPECT_EQ(Str(d->name), "主窗口");
  EXPECT_EQ(d->pageBtnRefer, 3);
  EXPECT_EQ(d->fixPageButtonPos, 1);
  EXPECT_EQ(d->fixHelpButtonPos, 2);
  EXPECT_EQ(d->compOffsetX, 5);
  EXPECT_EQ(d->compOffsetY, -6);
  EXPECT_EQ(d->textMarginLeft, 7);
  EXPECT_EQ(d->textMarginTop, 8);
  EXPECT_EQ(d->textMarginRight, 9);
  EXPECT_EQ(d->textMarginBottom, 10);
  EXPECT_EQ(Str(d->compFont.chName), "宋体");
  EXPECT_EQ(Str(d->compFont.enName), "Arial");
  EXPECT_EQ(d->compFont.chSize, 14);
  EXPECT_EQ(d->compFont.chBold, 1);
  EXPECT_EQ(d->compFont.enSize, 12);
  EXPECT_EQ(d->compFont.enBold, 0);
  // "FF8000" reads as 0xFF8000 and is stored low byte first: 0x00, 0x80, 0xff.
  EXPECT_EQ(Color(d->compFont.primaryColor), "00 80 ff");
  // 0x123456 stored low byte first gives 56 34 12.
  EXPECT_EQ(Color(d->compFont.secondaryColor), "56 34 12");
  EXPECT_EQ(Str(d->candFont.chName), "黑体");
  EXPECT_EQ(Str(d->candFont.enName), "Tahoma");
  EXPECT_EQ(d->candFont.chSize, 16);
  EXPECT_EQ(d->candFont.chBold, 0);
  EXPECT_EQ(d->candFont.enSize, 13);
  EXPECT_EQ(d->candFont.enBold, 1);
  // For the candidate font, normal_color fills primaryColor and hot_color fills secondaryColor:
  // 0x0000FF gives ff 00 00.
  EXPECT_EQ(Color(d->candFont.primaryColor), "ff 00 00");
  EXPECT_EQ(Color(d->candFont.secondaryColor), "00 ff 00");
  // 0xABCDEF low byte first gives ef cd ab.
  EXPECT_EQ(Color(d->cursorColor), "ef cd ab");
  EXPECT_EQ(d->cursorWeight, 2);
  EXPECT_EQ(d->dividerLeft, 11);
  EXPECT_EQ(d->dividerTop, 12);
  EXPECT_EQ(d->dividerRight, 13);
  EXPECT_EQ(d->dividerBottom, 14);
  EXPECT_EQ(d->colorize, 1);
  EXPECT_EQ(d->stretchMode, 1);
  EXPECT_EQ(d->stretchLeft, 15);
  EXPECT_EQ(d->stretchTop, 16);
  EXPECT_EQ(d->stretchRight, 17);
  EXPECT_EQ(d->stretchBottom, 18);
  EXPECT_EQ(Str(d->image.name), "bg.png");
  EXPECT_EQ(Bytes(d->image), kBackground);
  // The size counts every byte, the embedded zero included: 19.
  EXPECT_EQ(d->image.size, static_cast<int32_t>(kBackground.size()));
}

TEST(SkinXmlControl, ImageBoxButtonAndPicFrameReadTheirTables) {
  // One shared set of placement members, so each child below carries the same location, size,
  // group, colorize and stretch values.
  const std::string place =
      Member("Location", Item("Align", "2") + Item("x", "30") + Item("y", "40")) +
      Member("Size", Item("w", "50") + Item("h", "60")) + Member("VisibleGroup", Item("visiblegroup", "4")) +
      Member("Colorize", Item("colorize", "1")) + Member("Stretch", Item("left", "1") + Item("right", "2"));
  const std::string children =
      Control("ImageBox", Member("Name", Item("name", "同窗口的分割线"))) +
      Control("ImageBox",
              Member("Name", Item("name", "logo")) + place + Member("PY_IMAGEBOX_BKGROUND", Item("PYCS_NORMAL", "a"))) +
      Control(
          "Button",
          Member("Name", Item("name", "同窗口的向前翻页按钮")) + place + Member("Tips", Item("tips", "上一页")) +
              Member("TextOutMargin", Item("left", "1") + Item("top", "2") + Item("right", "3") + Item("bottom", "4")) +
              Member("PY_BTN_BKGROUND", Item("PYCS_UNDIFINE", "up"))) +
      Control("Button", Member("Name", Item("name", "同窗口的向后翻页按钮"))) +
      Control("Button", Member("Name", Item("name", "帮助"))) +
      Control("PicFrame", Member("Name", Item("name", "头像")) + place +
                              Member("PY_PICFRAME_FRAME", Item("PYCS_NORMAL", "frame")) +
                              Member("PY_PICFRAME_MASK", Item("PYCS_NORMAL", "mask")) +
                              Member("PY_PICFRAME_DEFAULTPIC", Item("PYCS_NORMAL", "default")));
  // Each image member names a stream; "/up" and "/mask" hold plain text, so only the byte
  // comparison tells them apart.
  ControlPtr root = ParseControl(
      Skin(ControlWithChildren("UniteDialog", "", children)),
      {{"/a", kBackground}, {"/up", "up-strip"}, {"/frame", kFrame}, {"/mask", "mask"}, {"/default", "default"}});
  ASSERT_NE(root, nullptr);
  // Six CONTROL elements under CTRL_CHILD fill six slots in document order.
  ASSERT_EQ(root->childCount, 6);
  for (int i = 0; i < 6; ++i) ASSERT_NE(root->children[i], nullptr) << i;

  auto* divider = Prope<SKN_IMAGEBOX_CTRL_PROPE>(root->children[0]);
  EXPECT_EQ(root->children[0]->type, SKN_CTRL_IMAGEBOX);
  // This child's name is the special divider name, which keeps imageKind at 0; the next child's
  // other name sets it to 1.
  EXPECT_EQ(divider->imageKind, 0);
  auto* box = Prope<SKN_IMAGEBOX_CTRL_PROPE>(root->children[1]);
  EXPECT_EQ(box->imageKind, 1);
  EXPECT_EQ(Str(box->name), "logo");
  EXPECT_EQ(box->align, 2);
  EXPECT_EQ(box->x, 30);
  EXPECT_EQ(box->y, 40);
  EXPECT_EQ(box->width, 50);
  EXPECT_EQ(box->height, 60);
  EXPECT_EQ(box->visibleGroup, 4);
  EXPECT_EQ(box->colorize, 1);
  EXPECT_EQ(box->stretchLeft, 1);
  // Stretch named only left and right here, so only those two are set.
  EXPECT_EQ(box->stretchRight, 2);
  EXPECT_EQ(Bytes(box->image), kBackground);

  EXPECT_EQ(root->children[2]->type, SKN_CTRL_BUTTON);
  auto* up = Prope<SKN_BUTTON_CTRL_PROPE>(root->children[2]);
  // The first special page-button name gives buttonKind 0; children 3 and 4 below get 1 and 2.
  EXPECT_EQ(up->buttonKind, 0);
  EXPECT_EQ(up->imageKind, 0);
  EXPECT_EQ(up->x, 30);
  EXPECT_EQ(up->height, 60);
  EXPECT_EQ(up->visibleGroup, 4);
  EXPECT_EQ(Str(up->tips), "上一页");
  EXPECT_EQ(up->textMarginLeft, 1);
  EXPECT_EQ(up->textMarginTop, 2);
  EXPECT_EQ(up->textMarginRight, 3);
  EXPECT_EQ(up->textMarginBottom, 4);
  // For buttons the table reads the item spelled PYCS_UNDIFINE, not PYCS_NORMAL.
  EXPECT_EQ(Str(up->image.name), "up");
  EXPECT_EQ(Bytes(up->image), "up-strip");
  EXPECT_EQ(Prope<SKN_BUTTON_CTRL_PROPE>(root->children[3])->buttonKind, 1);
  EXPECT_EQ(Prope<SKN_BUTTON_CTRL_PROPE>(root->children[4])->buttonKind, 2);
  // The third button's name matches neither page-button name, which gives buttonKind 2.
  EXPECT_EQ(Prope<SKN_BUTTON_CTRL_PROPE>(root->children[4])->imageKind, 0);

  EXPECT_EQ(root->children[5]->type, SKN_CTRL_PICFRAME);
  auto* pic = Prope<SKN_PICFRAME_CTRL_PROPE>(root->children[5]);
  EXPECT_EQ(Str(pic->name), "头像");
  EXPECT_EQ(pic->imageKind, 0);
  EXPECT_EQ(pic->width, 50);
  // The frame member fills `image`, while the mask and default-picture members fill their own
  // buffers.
  EXPECT_EQ(Bytes(pic->image), kFrame);
  EXPECT_EQ(Bytes(pic->mask), "mask");
  EXPECT_EQ(Bytes(pic->defaultPic), "default");
}

// The tables spell some names their own way; the usual spellings, and a
// member of another class, are passed over.
TEST(SkinXmlControl, OnlyTheTablesSpellingsAreRead) {
  // A control class paired with one member whose spelling or owner the table does not match.
  struct Case {
    const char* cls;
    std::string member;
  };
  // Covers the correct spelling "Position", a lower-case member name, PYCS_UNDEFINE and
  // PYCS_NORMAL on a button, PYCS_UNDIFINE on an image box, and an image-box member on a picture
  // frame.
  const Case cases[] = {
      {"UniteDialog", Member("FixPageButtonPosition", Item("fix", "1"))},
      {"UniteDialog", Member("FixHelpButtonPosition", Item("fix", "1"))},
      {"UniteDialog", Member("name", Item("name", "n"))},
      {"Button", Member("PY_BTN_BKGROUND", Item("PYCS_UNDEFINE", "img"))},
      {"Button", Member("PY_BTN_BKGROUND", Item("PYCS_NORMAL", "img"))},
      {"ImageBox", Member("PY_IMAGEBOX_BKGROUND", Item("PYCS_UNDIFINE", "img"))},
      {"PicFrame", Member("PY_IMAGEBOX_BKGROUND", Item("PYCS_NORMAL", "img"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // The stream "/img" exists, so an unset image means the member was skipped, not that the
    // lookup failed.
    ControlPtr root = ParseControl(Skin(Control(c.cls, c.member)), {{"/img", "bytes"}});
    ASSERT_NE(root, nullptr);
    // The name and image fields sit in the common SKN_CTRL_PROPE, so they are checked for every
    // class.
    const SKN_CTRL_PROPE* p = root->prope;
    EXPECT_EQ(p->name, nullptr);
    EXPECT_EQ(p->image.name, nullptr);
    // Only the dialog struct has the fix fields, so they are checked only for it.
    if (root->type == SKN_CTRL_DIALOG) {
      auto* d = static_cast<const SKN_DIALOG_CTRL_PROPE*>(p);
      EXPECT_EQ(d->fixPageButtonPos, 0);
      EXPECT_EQ(d->fixHelpButtonPos, 0);
    }
    if (root->type == SKN_CTRL_IMAGEBOX) {
      EXPECT_EQ(static_cast<const SKN_IMAGEBOX_CTRL_PROPE*>(p)->imageKind, 0);
    }
  }
}

TEST(SkinXmlControl, ChildSlotsFollowTheElementsOfCtrlChild) {
  // No CTRL_CHILD: no children.
  ControlPtr alone = ParseControl(Skin(Control("UniteDialog", "")));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->childCount, 0);

  // Comments and text take no slot; another element, a lower-case class, an
  // unknown class or a missing class take a null one.
  const std::string children = "<!-- a comment -->text" + Control("ImageBox", "") + "<OTHER/>" + Control("Button", "") +
                               Control("imagebox", "") + Control("PicFrame", "") + Control("Window", "") + "<CONTROL/>";
  // Seven element slots: ImageBox, OTHER (null), Button, lower-case imagebox (null), PicFrame,
  // Window (null) and a CONTROL without a class (null). The comment and the text take none.
  ControlPtr root = ParseControl(Skin(ControlWithChildren("UniteDialog", "", children)));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount, 7);
  // Entries for null slots are never compared; they only fill the array.
  const SKN_CTRL_TYPE types[] = {SKN_CTRL_IMAGEBOX, SKN_CTRL_DIALOG, SKN_CTRL_BUTTON, SKN_CTRL_DIALOG,
                                 SKN_CTRL_PICFRAME, SKN_CTRL_DIALOG, SKN_CTRL_DIALOG};
  const bool present[] = {true, false, true, false, true, false, false};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(root->children[i] != nullptr, present[i]);
    if (present[i]) {
      EXPECT_EQ(root->children[i]->type, types[i]);
    }
  }
  // Slots past childCount are still readable and stay null, so the children array holds at least
  // ten entries.
  for (int i = 7; i < 10; ++i) EXPECT_EQ(root->children[i], nullptr);

  // A comment takes no slot and another element between the controls a
  // null one: three controls and one other element fill four slots.
  ControlPtr four = ParseControl(Skin(ControlWithChildren(
      "UniteDialog", "",
      "<!--c-->" + Control("ImageBox", "") + Control("Button", "") + "<IMAGE/>" + Control("PicFrame", ""))));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->childCount, 4);
  EXPECT_NE(four->children[0], nullptr);
  EXPECT_NE(four->children[1], nullptr);
  EXPECT_EQ(four->children[2], nullptr);
  EXPECT_NE(four->children[3], nullptr);
}

TEST(SkinXmlControl, ChildrenBeyondTheTenthAreIgnored) {
  std::string children;
  // Twelve named children; only the first ten are kept, in document order.
  for (int i = 0; i < 12; ++i) children += Control("ImageBox", Member("Name", Item("name", std::to_string(i))));
  ControlPtr root = ParseControl(Skin(ControlWithChildren("UniteDialog", "", children)));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount, 10);
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(root->children[i], nullptr);
    EXPECT_EQ(Str(root->children[i]->prope->name), std::to_string(i));
  }
}

// Controls nested as deep as the parser allows come out as a chain; deeper
// XML is refused by the parser instead of exhausting the stack.
TEST(SkinXmlControl, NestingDepth) {
  // Builds `depth` image boxes, each holding the next inside its CTRL_CHILD.
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<CONTROL class=\"ImageBox\"><CTRL_CHILD>";
    for (int i = 0; i < depth; ++i) xml += "</CTRL_CHILD></CONTROL>";
    return Skin(xml);
  };
  // Forty-five levels still parse into a full chain.
  ControlPtr deep = ParseControl(nested(45));
  ASSERT_NE(deep, nullptr);
  int depth = 1;
  // Counting starts at 1 for the root and follows the single child down until a control has no
  // child.
  for (SKN_CONTROL* c = deep.get(); c->childCount == 1 && c->children[0] != nullptr; c = c->children[0]) ++depth;
  EXPECT_EQ(depth, 45);

  // Five thousand levels make the parser return null rather than a partial tree.
  EXPECT_EQ(ParseControl(nested(5000)), nullptr);
}

TEST(SkinXmlControl, DocumentsWithoutAControlTreeGiveNone) {
  // Each of these texts lacks a usable first control under the root. In the last one the zero byte
  // leaves only "<SKIN>", which is unclosed.
  const std::string cases[] = {
      "",
      "<SKIN><CONTROL class=\"UniteDialog\">",                              // malformed
      "<SKIN/>",                                                            // no CONTROL
      "<SKIN><OTHER/></SKIN>",                                              // no CONTROL
      Skin(Control("uniteDialog", "")),                                     // lower-case class
      Skin(Control("Dialog", "")),                                          // unknown class
      "<SKIN><CTRL><CONTROL class=\"UniteDialog\"/></CTRL></SKIN>",         // not a child of the root
      std::string("<SKIN>\0", 7) + Control("UniteDialog", "") + "</SKIN>",  // text ends at the zero byte
  };
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(ParseControl(xml), nullptr);
  }
  // No control stream at all.
  SknDoc doc(Streams{{kInfoPath, "<INFO/>"}});
  EXPECT_EQ(parseSkinControlXML(doc.storage()), nullptr);
}

TEST(SkinXmlControl, RootMayHaveAnyNameAndTheFirstControlIsTaken) {
  // The root element's name is not checked; the first CONTROL child becomes the tree, and the
  // dialog after it is ignored.
  ControlPtr root = ParseControl("<whatever>" + Control("Button", Member("Name", Item("name", "first"))) +
                                 Control("UniteDialog", "") + "</whatever>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->type, SKN_CTRL_BUTTON);
  EXPECT_EQ(Str(root->prope->name), "first");
}

// The text ends at the first zero byte: zero bytes stored after the XML, and
// whatever follows them, change nothing.
TEST(SkinXmlControl, TextEndsAtTheFirstZeroByte) {
  const std::string xml = Skin(Control("UniteDialog", Member("Name", Item("name", "n"))));
  // Three tails: none, three zero bytes, and a zero byte followed by broken markup that would fail
  // to parse if it were read.
  for (const std::string& tail : {std::string(), std::string(3, '\0'), std::string("\0<broken", 8)}) {
    ControlPtr root = ParseControl(xml + tail);
    ASSERT_NE(root, nullptr) << tail.size();
    EXPECT_EQ(Str(root->prope->name), "n");
  }
}

TEST(SkinXmlValues, IntegersReadAsAtoiDoes) {
  struct Case {
    std::string item;
    int32_t expected;
  };
  // Integers read as atoi does: "12ab" gives 12, " -7" gives -7, "+5x" gives 5, "0x10" stops at
  // the x and gives 0, and a missing value gives 0.
  const Case cases[] = {
      {Item("x", "12ab"), 12}, {Item("x", "abc"), 0}, {Item("x", ""), 0},     {"<item name=\"x\"/>", 0},
      {Item("x", " -7"), -7},  {Item("x", "+5x"), 5}, {Item("x", "0x10"), 0}, {Item("x", "2147483647"), INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // An earlier value shows that a later member overwrites it.
    ControlPtr root = ParseControl(
        Skin(Control("UniteDialog", Member("CompOffset", Item("x", "99")) + Member("CompOffset", c.item))));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Prope<SKN_DIALOG_CTRL_PROPE>(root.get())->compOffsetX, c.expected);
  }
}

TEST(SkinXmlValues, ColoursReadAsHexadecimalLowByteFirst) {
  struct Case {
    std::string item;
    const char* expected;
  };
  // Hex reads stop at the first non-hex character: "#FF8000" gives 0, "0xFF8000" keeps its prefix,
  // and "1FF8000" gives 0x1FF8000, whose low three bytes are 00 80 ff. "12" gives 0x12, so only
  // byte 0 is set.
  const Case cases[] = {
      {Item("color", "FF8000"), "00 80 ff"},  {Item("color", "0xFF8000"), "00 80 ff"},
      {Item("color", "#FF8000"), "00 00 00"}, {Item("color", "ff8000"), "00 80 ff"},
      {Item("color", "1FF8000"), "00 80 ff"}, {Item("color", "12"), "12 00 00"},
      {Item("color", "zz"), "00 00 00"},      {"<item name=\"color\"/>", "00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The first Cursor sets FFFFFF, so an expected "00 00 00" shows that the second member
    // overwrote the colour instead of leaving it.
    ControlPtr root = ParseControl(
        Skin(Control("UniteDialog", Member("Cursor", Item("color", "FFFFFF")) + Member("Cursor", c.item))));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Color(Prope<SKN_DIALOG_CTRL_PROPE>(root.get())->cursorColor), c.expected);
  }
}

TEST(SkinXmlValues, SeveralReadsEveryChildByName) {
  // Items come in any order; the unknown name and the nameless item are skipped without stopping
  // the rest.
  const std::string stretch = "<MEMBER name=\"Stretch\">" + Item("bottom", "4") + Item("mode", "1") +
                              Item("nonsense", "9") + "<item value=\"8\"/>" + Item("left", "2") + "</MEMBER>";
  ControlPtr root = ParseControl(Skin(Control("ImageBox", stretch)));
  ASSERT_NE(root, nullptr);
  const SKN_CTRL_PROPE* p = root->prope;
  EXPECT_EQ(p->stretchBottom, 4);
  EXPECT_EQ(p->stretchMode, 1);
  EXPECT_EQ(p->stretchLeft, 2);
  // Top and right were never named, so they keep their zero.
  EXPECT_EQ(p->stretchTop, 0);
  EXPECT_EQ(p->stretchRight, 0);
}

TEST(SkinXmlValues, SingleLooksAtTheFirstChildOnly) {
  struct Case {
    std::string member;
    const char* name;
  };
  // A single-value member looks only at its first element child, skipping comments. A wrong name
  // or a missing value there means nothing is read, even when a later item matches. A MEMBER
  // without a name is ignored, and a later member overwrites an earlier value only when its first
  // child matches.
  const Case cases[] = {
      {Member("Name", Item("title", "t") + Item("name", "late")), nullptr},
      {Member("Name", "<item value=\"v\"/>" + Item("name", "late")), nullptr},
      {Member("Name", "<item name=\"name\"/>"), nullptr},  // a string needs a value
      {Member("Name", "<!-- c -->" + Item("name", "after a comment")), "after a comment"},
      {"<MEMBER>" + Item("name", "no member name") + "</MEMBER>", nullptr},
      {Member("Name", Item("name", "one")) + Member("Name", Item("name", "two")), "two"},
      {Member("Name", Item("name", "kept")) + Member("Name", Item("other", "x")), "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ControlPtr root = ParseControl(Skin(Control("UniteDialog", c.member)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Str(root->prope->name), Str(c.name));
  }
}

TEST(SkinXmlValues, NameSetsTheKindsAndItsAbsenceKeepsZero) {
  struct Case {
    const char* cls;
    std::string members;
    int32_t imageKind;
    int32_t buttonKind;
  };
  // Per class: imageKind becomes 1 only for an image box named something other than the divider
  // name, and a name item without a value keeps 0. Buttons get kind 0 with no name or the first
  // page name, 1 with the second, and 2 with any other name, the same name with a trailing space
  // included.
  const Case cases[] = {
      {"ImageBox", "", 0, -1},
      {"ImageBox", Member("Name", Item("name", "同窗口的分割线")), 0, -1},
      {"ImageBox", Member("Name", Item("name", "other")), 1, -1},
      {"ImageBox", Member("Name", "<item name=\"name\"/>"), 0, -1},
      {"Button", "", 0, 0},
      {"Button", Member("Name", Item("name", "同窗口的向前翻页按钮")), 0, 0},
      {"Button", Member("Name", Item("name", "同窗口的向后翻页按钮")), 0, 1},
      {"Button", Member("Name", Item("name", "同窗口的向后翻页按钮 ")), 0, 2},
      {"PicFrame", Member("Name", Item("name", "other")), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + c.members);
    ControlPtr root = ParseControl(Skin(Control(c.cls, c.members)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Prope<SKN_IMAGEBOX_CTRL_PROPE>(root.get())->imageKind, c.imageKind);
    if (c.buttonKind >= 0) {
      EXPECT_EQ(Prope<SKN_BUTTON_CTRL_PROPE>(root.get())->buttonKind, c.buttonKind);
    }
  }
}

TEST(SkinXmlImages, ChildrenAreTriedUntilAStreamYieldsBytes) {
  struct Case {
    std::string items;
    const char* name;
    std::string bytes;
  };
  // Candidates are tried in order. A missing stream or an empty one moves on to the next; items
  // with another name or no value are skipped. When every candidate fails, the last name tried
  // stays with no bytes, and "dir", a storage rather than a stream, behaves the same. With no
  // matching item at all, the name stays null.
  const Case cases[] = {
      {Item("PYCS_NORMAL", "missing") + Item("PYCS_NORMAL", "b"), "b", "bee"},
      {Item("PYCS_NORMAL", "a") + Item("PYCS_NORMAL", "b"), "a", kBackground},
      {Item("PYCS_NORMAL", "empty") + Item("PYCS_NORMAL", "b"), "b", "bee"},
      {Item("OTHER", "a") + "<item name=\"PYCS_NORMAL\"/>" + Item("PYCS_NORMAL", "b"), "b", "bee"},
      {Item("PYCS_NORMAL", "missing") + Item("PYCS_NORMAL", "gone"), "gone", ""},
      {Item("PYCS_NORMAL", "dir"), "dir", ""},
      {Item("OTHER", "a"), nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    // Built directly with the writer because SknDoc cannot add the empty storage "/dir".
    sknkit::CfbWriter writer;
    writer.addStream(kControlPath, [&] {
      const std::string xml = Skin(Control("ImageBox", Member("PY_IMAGEBOX_BKGROUND", c.items)));
      return sknkit::Bytes(xml.begin(), xml.end());
    }());
    writer.addStream("/a", sknkit::Bytes(kBackground.begin(), kBackground.end()));
    writer.addStream("/b", sknkit::Bytes{'b', 'e', 'e'});
    writer.addStream("/empty", {});
    writer.addStorage("/dir");
    sknkit::Bytes image = sknkit::WrapSkn(writer.build());
    POLE::Storage storage(image.data(), image.size());
    ASSERT_TRUE(storage.open());
    ControlPtr root(parseSkinControlXML(&storage));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Str(root->prope->image.name), Str(c.name));
    EXPECT_EQ(Bytes(root->prope->image), c.bytes);
    EXPECT_EQ(root->prope->image.size, static_cast<int32_t>(c.bytes.size()));
  }
}

// A later image member replaces the name and the bytes of an earlier one.
TEST(SkinXmlImages, LaterMemberReplacesTheImage) {
  // The second member names a stream that does not exist; the image from "/a" is dropped rather
  // than kept.
  ControlPtr root =
      ParseControl(Skin(Control("UniteDialog", Member("PY_DIALOG_BKGROUND", Item("PYCS_NORMAL", "a")) +
                                                   Member("PY_DIALOG_BKGROUND", Item("PYCS_NORMAL", "missing")))),
                   {{"/a", kBackground}});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Str(root->prope->image.name), "missing");
  EXPECT_EQ(root->prope->image.data, nullptr);
  EXPECT_EQ(root->prope->image.size, 0);
}

TEST(SkinXmlInfo, FileAndAuthorFillTheRecord) {
  // FILE attributes fill the file fields and AUTHOR attributes fill the author fields, with JX
  // going to `account`. "106x" reads as 106 the way atoi would.
  InfoPtr info = ParseInfo(
      "<SKININFO><FILE version=\"2.0\" guid=\"{0A1B}\" name=\"蓝色\" description=\"d\" style=\"s\" "
      "time=\"2024-05-01\" frameskin=\"1\" type=\"106x\"/>"
      "<AUTHOR author=\"作者\" JX=\"acct\" email=\"a@b\" blog=\"http://b\"/></SKININFO>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Str(info->version), "2.0");
  EXPECT_EQ(Str(info->guid), "{0A1B}");
  EXPECT_EQ(Str(info->name), "蓝色");
  EXPECT_EQ(Str(info->description), "d");
  EXPECT_EQ(Str(info->style), "s");
  EXPECT_EQ(Str(info->time), "2024-05-01");
  EXPECT_EQ(info->frameSkin, 1);
  EXPECT_EQ(info->type, 106);
  EXPECT_EQ(Str(info->author), "作者");
  EXPECT_EQ(Str(info->account), "acct");
  EXPECT_EQ(Str(info->email), "a@b");
  EXPECT_EQ(Str(info->blog), "http://b");
}

TEST(SkinXmlInfo, MissingElementsLeaveFieldsAbsent) {
  // The root's name is not checked, and only the first FILE is read; the second FILE's guid is
  // ignored.
  InfoPtr noAuthor = ParseInfo("<I><FILE guid=\"g\" name=\"n\"/><FILE guid=\"second\"/></I>");
  ASSERT_NE(noAuthor, nullptr);
  EXPECT_EQ(Str(noAuthor->guid), "g");
  EXPECT_EQ(Str(noAuthor->name), "n");
  EXPECT_EQ(noAuthor->version, nullptr);
  // Attributes that are absent leave strings null and numbers zero.
  EXPECT_EQ(noAuthor->frameSkin, 0);
  EXPECT_EQ(noAuthor->author, nullptr);
  EXPECT_EQ(noAuthor->account, nullptr);
  EXPECT_EQ(noAuthor->email, nullptr);
  EXPECT_EQ(noAuthor->blog, nullptr);

  // A root with no FILE or AUTHOR, or with lower-case element names, still gives a record, with
  // every field absent.
  for (const char* xml : {"<I/>", "<I><file guid=\"g\"/><author author=\"a\"/></I>"}) {
    SCOPED_TRACE(xml);
    InfoPtr empty = ParseInfo(xml);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->guid, nullptr);
    EXPECT_EQ(empty->author, nullptr);
    EXPECT_EQ(empty->type, 0);
  }
}

TEST(SkinXmlInfo, UnreadableInformationGivesNone) {
  for (const std::string& xml :
       {std::string(), std::string("<I><FILE"), std::string("<!-- only a comment -->"), std::string(4, '\0')}) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(ParseInfo(xml), nullptr);
  }
  // An image without the information stream.
  SknDoc doc(Streams{{kControlPath, Skin(Control("UniteDialog", ""))}});
  EXPECT_EQ(parseSkinInfoXML(doc.storage()), nullptr);
}

// With the control XML missing, the information still reads; and the other
// way round.
TEST(SkinXmlInfo, EachXmlReadsWithoutTheOther) {
  SknDoc infoOnly(Streams{{kInfoPath, "<I><FILE guid=\"g\"/></I>"}});
  // Each parser reads only its own stream, so a missing control stream does not stop the
  // information from being read.
  EXPECT_EQ(ControlPtr(parseSkinControlXML(infoOnly.storage())), nullptr);
  InfoPtr info(parseSkinInfoXML(infoOnly.storage()));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Str(info->guid), "g");

  SknDoc controlOnly(Streams{{kControlPath, Skin(Control("UniteDialog", ""))}});
  EXPECT_NE(ControlPtr(parseSkinControlXML(controlOnly.storage())), nullptr);
  EXPECT_EQ(InfoPtr(parseSkinInfoXML(controlOnly.storage())), nullptr);
}

TEST(SkinXmlExtract, HandsOutTheStreamsBytes) {
  std::string large(5000, '\0');
  // Byte i holds i*7 truncated to a char, so a byte copied from the wrong offset fails the
  // comparison.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  SknDoc doc(Streams{{"/small", "abc"}, {"/large", large}, {"/empty", ""}});
  for (const auto& [path, bytes] : {std::pair<std::string, std::string>{"/small", "abc"}, {"/large", large}}) {
    unsigned char* data = nullptr;
    int size = -1;
    // On success the stream's bytes are handed to the caller, who releases them with std::free.
    ASSERT_TRUE(extract(doc.storage(), path, &data, &size)) << path;
    ASSERT_EQ(size, static_cast<int>(bytes.size()));
    EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0);
    std::free(data);
  }
  unsigned char* data = nullptr;
  int size = -1;
  // An empty stream still succeeds, with size 0.
  ASSERT_TRUE(extract(doc.storage(), "/empty", &data, &size));
  EXPECT_EQ(size, 0);
  std::free(data);

  // A path that names no stream touches neither output.
  for (const char* path : {"/missing", "/", "", "/SMALL"}) {
    unsigned char marker = 0;
    data = &marker;
    size = -1;
    EXPECT_FALSE(extract(doc.storage(), path, &data, &size)) << path;
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, -1);
  }
}

// A recorded size far beyond what the document holds gives the bytes the
// reads yield, not a buffer of the recorded size.
TEST(SkinXmlExtract, RecordedSizeBeyondTheDocument) {
  const std::string large(5000, 'L');
  sknkit::CfbLayout layout;
  SknDoc doc(Streams{{"/large", large}}, &layout);
  // entryOf returns UINT32_MAX when the writer recorded no entry for the path.
  const uint32_t entry = layout.entryOf("/large");
  ASSERT_NE(entry, UINT32_MAX);
  // Overwrites the size field of the stream's directory entry in the bare document. This has to
  // happen before the first storage() call, which wraps the document only once.
  sknkit::PokeU32(doc.document(), layout.entryOffset[entry] + sknkit::kDirSize, 0x7FFFFFF0u);
  unsigned char* data = nullptr;
  int size = 0;
  ASSERT_TRUE(extract(doc.storage(), "/large", &data, &size));
  // The reported size is at least the real 5000 bytes and no more than the wrapped image holds, so
  // the recorded size was not used as the buffer length.
  EXPECT_GE(size, 5000);
  EXPECT_LE(static_cast<std::size_t>(size), doc.imageSize());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 5000), large);
  std::free(data);
}

}  // namespace

}  // namespace skin_xml_tests
