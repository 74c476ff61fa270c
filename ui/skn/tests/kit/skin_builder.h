// Skins for tests and fixtures: builders for the two XML streams of a skin
// document (the control tree and the skin information), the kit's standard
// skins with the values they were made from, and their documents, skn
// images and jpys packages.
#ifndef JX_UI_SKN_TESTS_KIT_SKIN_BUILDER_H
#define JX_UI_SKN_TESTS_KIT_SKIN_BUILDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/skn/tests/kit/cfb_writer.h"
#include "ui/skn/tests/kit/png_gen.h"
#include "ui/skn/tests/kit/skn_pack.h"

namespace sknkit {

// The stream names of a skin document.
inline constexpr const char* kControlStream = "skinConfig-unite-ver2.0.xml";
inline constexpr const char* kInfoStream = "skininfo-ver2.0.xml";

// ---- XML builders ----

// One child element of a MEMBER: <tag name="..." value="..."/>; an absent
// name or value leaves that attribute out.
struct XmlItem {
  std::optional<std::string> name;
  std::optional<std::string> value;
  std::string tag = "ITEM";
};

// <MEMBER name="..."> with its items.
struct XmlMember {
  std::optional<std::string> name;
  std::vector<XmlItem> items;
};

// One CONTROL element. `rawChildren`, when set, is written as the whole
// content of CTRL_CHILD instead of `children` (comments, odd elements).
struct XmlControl {
  std::optional<std::string> cls;  // the "class" attribute
  std::string tag = "CONTROL";
  std::vector<XmlMember> members;  // inside CTRL_PROPE
  std::vector<XmlControl> children;
  bool childElement = false;  // write CTRL_CHILD even without children
  std::optional<std::string> rawChildren;
};

// The control stream's text: <SKIN_CONFIG> holding the control tree.
std::string ControlXml(const XmlControl& root);
// A single CONTROL element as text (for hand-made documents).
std::string ControlElementXml(const XmlControl& control);

// The information stream's text: <SKIN_INFO> with FILE and AUTHOR elements
// carrying the given attributes (in order); an absent element is left out.
struct XmlInfo {
  std::optional<std::vector<std::pair<std::string, std::string>>> file;
  std::optional<std::vector<std::pair<std::string, std::string>>> author;
};
std::string InfoXml(const XmlInfo& info);

// Escapes &, <, > and " for an attribute value.
std::string XmlEscape(const std::string& text);

// ---- The kit's skins and the values they hold ----

// A colour as written in the XML and as the reader stores it.
struct KitColour {
  std::string xml;
  uint8_t bytes[3];
};

struct KitImage {
  std::string name;  // the stream name (root of the document)
  Image image;
  Bytes png;  // EncodePng(image)
};

struct KitFont {
  std::string chName, enName;
  int chSize = 0, chBold = 0, enSize = 0, enBold = 0;
  KitColour primary, secondary;
};

struct KitStretch {
  int mode = 0, left = 0, top = 0, right = 0, bottom = 0;
};

struct KitDialog {
  std::string name;
  int pageBtnRefer = 0, fixPageButtonPos = 0, fixHelpButtonPos = 0;
  int compOffsetX = 0, compOffsetY = 0;
  int textMarginLeft = 0, textMarginTop = 0, textMarginRight = 0, textMarginBottom = 0;
  KitFont compFont, candFont;
  KitColour cursorColor;
  int cursorWeight = 0;
  int dividerLeft = 0, dividerTop = 0, dividerRight = 0, dividerBottom = 0;
  int colorize = 0;
  KitStretch stretch;
  // A nine-part image whose insets are the stretch edges.
  KitImage background;
  NinePart backgroundParts;
};

struct KitImageBox {
  std::string name;
  int imageKind = 0;
  int align = 0, x = 0, y = 0, width = 0, height = 0, visibleGroup = 0;
  KitImage image;
};

struct KitButton {
  std::string name;
  int buttonKind = 0;
  std::string tips;
  int align = 0, x = 0, y = 0, width = 0, height = 0;
  int textMarginLeft = 0, textMarginTop = 0, textMarginRight = 0, textMarginBottom = 0;
  // A strip of four states (normal, hover, pressed, disabled).
  KitImage strip;
  Rgba states[4];
};

struct KitPicFrame {
  std::string name;
  int align = 0, x = 0, y = 0, width = 0, height = 0;
  KitImage frame, mask, defaultPic;  // defaultPic is above 4,096 bytes
};

struct KitInfo {
  std::string version, guid, name, description, style, time;
  std::string author, account, email, blog;
  int frameSkin = 0, type = 0;
};

// A skin whose control tree is a dialog with, in slot order: the divider
// image box, another image box, the page-up and page-down buttons and a
// picture frame.
struct KitSkin {
  KitDialog dialog;
  KitImageBox divider, logo;
  KitButton pageUp, pageDown;
  KitPicFrame picFrame;
  KitInfo info;
  Bytes trailing;  // bytes after the document in the skn image
};

// The good skin and the same skin with stretch mode 1 (another name, guid
// and insets).
const KitSkin& GoodSkin();
const KitSkin& Stretch1Skin();

// Every image stream of a skin, in the order the document holds them.
std::vector<const KitImage*> SkinImages(const KitSkin& skin);

XmlControl ControlOf(const KitSkin& skin);
XmlInfo InfoOf(const KitSkin& skin);

// ---- Documents ----

// The streams of one skin document, all in its root.
struct SkinContent {
  std::optional<std::string> controlXml;
  std::optional<std::string> infoXml;
  std::vector<std::pair<std::string, Bytes>> images;
  Bytes trailing;
};
SkinContent ContentOf(const KitSkin& skin);

// The bare compound document: the info stream, the control stream, then the
// images (sector shift 9 or 12). With `fatSectors` above 109 the document
// has that many FAT sectors and so a DIFAT.
Bytes SkinDocument(const SkinContent& content, CfbLayout* layout = nullptr, int sectorShift = 9,
                   uint32_t fatSectors = 0);
// The skn image: the prefix, the document and the trailing bytes.
Bytes SkinSkn(const SkinContent& content, CfbLayout* layout = nullptr, int sectorShift = 9, uint32_t fatSectors = 0);
// The jpys package of that image.
Bytes SkinJpys(const SkinContent& content, const JpysOptions& options = {});

// The malformed skins: each the good skin with one fault.
enum class BadSkin {
  MalformedControlXml,  // the control stream is not well-formed XML
  MalformedInfoXml,     // the info stream is not well-formed XML
  LowerCaseRootClass,   // the root CONTROL's class is "unitedialog"
  LowerCaseChildClass,  // the logo image box's class is "imagebox"
  NoControlXml,         // no control stream; the info stream is there
  NoInfoXml,            // no info stream; the control stream is there
  NoXml,                // images only
};
SkinContent BadSkinContent(BadSkin which);

// A skin whose dialog background and `boxes` image boxes (at most 10) all
// name the one image stream "shared.png" holding `png`: the good skin's
// dialog and information, with `guid`. With `paddingBytes`, the document
// also holds a stream of that many zero bytes that nothing names, which
// raises the document's size (and its encoded image budget) while the
// package stays small.
SkinContent SharedImageSkinContent(int boxes, const Bytes& png, const std::string& guid, std::size_t paddingBytes = 0);

// Writes the two skins whose one-colour 4096 x 4096 image is named again
// and again into `folder`: shared3.skn and shared3.jpys (the background and
// three image boxes), shared10.skn and shared10.jpys (the background and
// ten image boxes, with an unnamed 8 MB stream). Returns the names written,
// empty on failure.
std::vector<std::string> WriteSharedImageFixtures(const std::string& folder);

// Writes the standard fixtures into `folder` (which must exist): good.skn,
// good.jpys, stretch1.skn, stretch1.jpys, and every image of the good skin
// as a PNG file with its "@2x" twin. Returns the names written, empty on
// failure.
std::vector<std::string> WriteStandardFixtures(const std::string& folder);

}  // namespace sknkit

#endif  // JX_UI_SKN_TESTS_KIT_SKIN_BUILDER_H
