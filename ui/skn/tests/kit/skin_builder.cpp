// The kit's skin XML, its standard skins and their documents.
#include "ui/skn/tests/kit/skin_builder.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace sknkit {

// ---- XML ----

std::string XmlEscape(const std::string& text) {
  // Only &, <, > and " are replaced. Every attribute is written in double quotes, so apostrophes
  // and UTF-8 bytes pass through unchanged.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// An absent value drops the whole attribute. A present empty value still writes key="".
std::string Attr(const char* key, const std::optional<std::string>& value) {
  if (!value) return {};
  return std::string(" ") + key + "=\"" + XmlEscape(*value) + "\"";
}

// Each depth level indents by two spaces. Children are written at depth + 2 so they sit one level
// inside CTRL_CHILD, which itself is one level inside the control.
void AppendControl(std::string& out, const XmlControl& control, int depth) {
  const std::string pad(static_cast<size_t>(depth) * 2, ' ');
  out += pad + "<" + control.tag + Attr("class", control.cls) + ">\n";
  out += pad + "  <CTRL_PROPE>\n";
  for (const XmlMember& member : control.members) {
    out += pad + "    <MEMBER" + Attr("name", member.name) + ">\n";
    for (const XmlItem& item : member.items)
      out += pad + "      <" + item.tag + Attr("name", item.name) + Attr("value", item.value) + "/>\n";
    out += pad + "    </MEMBER>\n";
  }
  out += pad + "  </CTRL_PROPE>\n";
  // `rawChildren` is inserted verbatim and unescaped, and it takes precedence over `children`.
  // This lets tests place arbitrary text inside CTRL_CHILD.
  if (control.rawChildren) {
    out += pad + "  <CTRL_CHILD>" + *control.rawChildren + "</CTRL_CHILD>\n";
  } else if (control.childElement || !control.children.empty()) {
    out += pad + "  <CTRL_CHILD>\n";
    for (const XmlControl& child : control.children) AppendControl(out, child, depth + 2);
    out += pad + "  </CTRL_CHILD>\n";
  }
  out += pad + "</" + control.tag + ">\n";
}

// Keys are written as given and only values are escaped. Pairs keep their vector order.
std::string AttrList(const std::vector<std::pair<std::string, std::string>>& attrs) {
  std::string out;
  for (const auto& [key, value] : attrs) out += " " + key + "=\"" + XmlEscape(value) + "\"";
  return out;
}

}  // namespace

// The element is written alone at depth 0, with no XML declaration or SKIN_CONFIG wrapper, for
// tests that embed it in their own text.
std::string ControlElementXml(const XmlControl& control) {
  std::string out;
  AppendControl(out, control, 0);
  return out;
}

// The root control sits at depth 1, inside the SKIN_CONFIG element.
std::string ControlXml(const XmlControl& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN_CONFIG>\n";
  AppendControl(out, root, 1);
  out += "</SKIN_CONFIG>\n";
  return out;
}

// FILE and AUTHOR are each written only when set, so either can be left out to build incomplete
// info.
std::string InfoXml(const XmlInfo& info) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN_INFO>\n";
  if (info.file) out += "  <FILE" + AttrList(*info.file) + "/>\n";
  if (info.author) out += "  <AUTHOR" + AttrList(*info.author) + "/>\n";
  out += "</SKIN_INFO>\n";
  return out;
}

// ---- The kit's skins ----

namespace {

// The PNG is encoded before the image is moved in, so `png` is always the encoding of the stored
// `image`.
KitImage MakeImage(const std::string& name, Image image) {
  KitImage out;
  out.name = name;
  out.png = EncodePng(image);
  out.image = std::move(image);
  return out;
}

// The three bytes are the hex pairs of the text in reverse order. For example, "203040" gives 40
// 30 20. The "#FF8000" cursor is stored as 0, 0, 0.
KitColour Colour(const std::string& xml, uint8_t b0, uint8_t b1, uint8_t b2) { return KitColour{xml, {b0, b1, b2}}; }

// The flag changes only the dialog name, the stretch block, the noise seed and the GUID. Every
// other field is the same in both skins.
KitSkin MakeSkin(bool stretchModeOne) {
  KitSkin s;
  KitDialog& d = s.dialog;
  d.name = stretchModeOne ? "拉伸测试皮肤" : "测试皮肤";
  d.pageBtnRefer = 2;
  d.fixPageButtonPos = 1;
  d.fixHelpButtonPos = 3;
  d.compOffsetX = 5;
  d.compOffsetY = -3;
  d.textMarginLeft = 11;
  d.textMarginTop = 12;
  d.textMarginRight = 13;
  d.textMarginBottom = 14;
  // Colours in the three ways the XML writes them: "FF8000" and "0xFF8000"
  // read the same; "#FF8000" does not read and stays 0 (the cursor).
  d.compFont = KitFont{"文泉驿正黑",
                       "DejaVu Sans",
                       15,
                       1,
                       14,
                       0,
                       Colour("FF8000", 0x00, 0x80, 0xFF),
                       Colour("0xFF8000", 0x00, 0x80, 0xFF)};
  d.candFont = KitFont{"文泉驿微米黑",
                       "Liberation Sans",
                       17,
                       0,
                       16,
                       1,
                       Colour("203040", 0x40, 0x30, 0x20),
                       Colour("0055E2", 0xE2, 0x55, 0x00)};
  d.cursorColor = Colour("#FF8000", 0, 0, 0);
  d.cursorWeight = 2;
  d.dividerLeft = 31;
  d.dividerTop = 32;
  d.dividerRight = 33;
  d.dividerBottom = 34;
  d.colorize = 0;
  // The stretch insets double as the background's nine-part cuts, so each colour boundary falls
  // exactly on a stretch edge. For example, mode 0 on 120 by 60 cuts columns at 21 and 97 and rows
  // at 22 and 36.
  d.stretch = stretchModeOne ? KitStretch{1, 16, 10, 18, 12} : KitStretch{0, 21, 22, 23, 24};
  d.backgroundParts.width = 120;
  d.backgroundParts.height = 60;
  d.backgroundParts.left = d.stretch.left;
  d.backgroundParts.top = d.stretch.top;
  d.backgroundParts.right = d.stretch.right;
  d.backgroundParts.bottom = d.stretch.bottom;
  const Rgba nine[9] = {{200, 0, 0, 255},   {0, 200, 0, 255},     {0, 0, 200, 255},
                        {200, 200, 0, 255}, {245, 245, 245, 255}, {0, 200, 200, 255},
                        {200, 0, 200, 255}, {100, 50, 0, 255},    {0, 50, 100, 255}};
  for (int i = 0; i < 9; ++i) d.backgroundParts.colours[i] = nine[i];
  d.background = MakeImage("dialog_bg.png", NinePartImage(d.backgroundParts));

  s.divider.name = "同窗口的分割线";
  s.divider.imageKind = 0;
  s.divider.align = 0;
  s.divider.x = 4;
  s.divider.y = 30;
  s.divider.width = 112;
  s.divider.height = 1;
  s.divider.visibleGroup = 0;
  s.divider.image = MakeImage("divider.png", SolidImage(112, 1, {194, 194, 194, 255}));

  s.logo.name = "皮肤标志";
  s.logo.imageKind = 1;
  s.logo.align = 2;
  s.logo.x = 90;
  s.logo.y = 4;
  s.logo.width = 24;
  s.logo.height = 16;
  s.logo.visibleGroup = 1;
  Image logo = SolidImage(24, 16, {255, 128, 0, 255});
  // The logo gets a fully transparent 8 by 8 hole at (8, 4), so a decoder that drops alpha is
  // caught.
  logo.fill(8, 4, 8, 8, {0, 0, 0, 0});
  s.logo.image = MakeImage("logo.png", std::move(logo));

  // Every button shares alignment 1, y 40, a 12 by 12 size and margins 1 to 4. Each strip is 48 by
  // 12 with one colour per state.
  const auto button = [](KitButton& b, const char* name, int kind, const char* tips, int x, const char* file,
                         const Rgba(&states)[4]) {
    b.name = name;
    b.buttonKind = kind;
    b.tips = tips;
    b.align = 1;
    b.x = x;
    b.y = 40;
    b.width = 12;
    b.height = 12;
    b.textMarginLeft = 1;
    b.textMarginTop = 2;
    b.textMarginRight = 3;
    b.textMarginBottom = 4;
    for (int i = 0; i < 4; ++i) b.states[i] = states[i];
    b.strip = MakeImage(file, StripImage(12, 12, states));
  };
  button(s.pageUp, "同窗口的向前翻页按钮", 0, "上一页", 80, "pageup.png",
         {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {100, 110, 120, 255}});
  button(s.pageDown, "同窗口的向后翻页按钮", 1, "下一页", 96, "pagedown.png",
         {{130, 140, 150, 255}, {160, 170, 180, 255}, {190, 200, 210, 255}, {220, 230, 240, 255}});

  s.picFrame.name = "头像框";
  s.picFrame.align = 3;
  s.picFrame.x = 6;
  s.picFrame.y = 36;
  s.picFrame.width = 48;
  s.picFrame.height = 48;
  s.picFrame.frame = MakeImage("frame.png", SolidImage(48, 48, {90, 60, 30, 255}));
  Image mask = SolidImage(48, 48, {0, 0, 0, 0});
  // The mask is transparent except an opaque white 40 by 40 square inset 4 pixels on every side.
  mask.fill(4, 4, 40, 40, {255, 255, 255, 255});
  s.picFrame.mask = MakeImage("mask.png", std::move(mask));
  // This gives 48 by 48 noise, which is 9,216 raw bytes that barely compress. The default
  // picture's stream is therefore meant to exceed the 4,096-byte mini-stream cutoff. The seed
  // differs per skin so the two documents differ.
  s.picFrame.defaultPic = MakeImage("default.png", NoiseImage(48, 48, stretchModeOne ? 2 : 1));

  KitInfo& i = s.info;
  i.version = "2.0";
  i.guid = stretchModeOne ? "0B7E2C44-9D51-4E8A-A3F6-5C2D8E1F7A90" : "6A1F4C2E-3B5D-4F70-8E9A-1C2B3D4E5F60";
  // The info name is the dialog name, so both skins carry a matching name in both XML files.
  i.name = d.name;
  i.description = "夹具库生成的皮肤 & <测试>";
  i.style = "简约";
  i.time = "2024-05-01";
  i.author = "JX 夹具";
  i.account = "jxkit";
  i.email = "kit@example.org";
  i.blog = "https://example.org/kit";
  i.frameSkin = 0;
  i.type = 101;
  // These eight bytes are handed to `WrapSkn` as data that follows the document.
  s.trailing = Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  return s;
}

XmlItem Item(const char* name, const std::string& value) { return XmlItem{std::string(name), value}; }
// Numbers become decimal text, so -3 is written as "-3".
XmlItem Item(const char* name, int value) { return XmlItem{std::string(name), std::to_string(value)}; }

XmlMember Member(const char* name, std::vector<XmlItem> items) {
  return XmlMember{std::string(name), std::move(items)};
}

// The eight items always appear in this order. The two colour items take their names from the
// caller: CompFont uses chinese_color and english_color, and CandFont uses normal_color and
// hot_color.
XmlMember FontMember(const char* member, const KitFont& f, const char* primary, const char* secondary) {
  return Member(member, {Item("chfont_name", f.chName), Item("enfont_name", f.enName), Item("chfont_size", f.chSize),
                         Item("chfont_bold", f.chBold), Item("enfont_size", f.enSize), Item("enfont_bold", f.enBold),
                         Item(primary, f.primary.xml), Item(secondary, f.secondary.xml)});
}

XmlMember StretchMember(const KitStretch& s) {
  return Member("Stretch", {Item("mode", s.mode), Item("left", s.left), Item("top", s.top), Item("right", s.right),
                            Item("bottom", s.bottom)});
}

XmlMember LocationMember(int align, int x, int y) {
  return Member("Location", {Item("Align", align), Item("x", x), Item("y", y)});
}

XmlMember SizeMember(int w, int h) { return Member("Size", {Item("w", w), Item("h", h)}); }

// The button's strip is referenced through the PYCS_UNDIFINE item, unlike the PYCS_NORMAL items of
// the other controls.
XmlControl ButtonControl(const KitButton& b) {
  XmlControl c;
  c.cls = "Button";
  c.members = {Member("Name", {Item("name", b.name)}),
               LocationMember(b.align, b.x, b.y),
               SizeMember(b.width, b.height),
               Member("Tips", {Item("tips", b.tips)}),
               Member("TextOutMargin", {Item("left", b.textMarginLeft), Item("top", b.textMarginTop),
                                        Item("right", b.textMarginRight), Item("bottom", b.textMarginBottom)}),
               Member("PY_BTN_BKGROUND", {Item("PYCS_UNDIFINE", b.strip.name)})};
  return c;
}

}  // namespace

// A function-local static is built once on first call, and its initialisation is thread-safe under
// C++11. The returned reference stays valid for the whole program.
const KitSkin& GoodSkin() {
  static const KitSkin skin = MakeSkin(false);
  return skin;
}

const KitSkin& Stretch1Skin() {
  static const KitSkin skin = MakeSkin(true);
  return skin;
}

// There are eight pointers in a fixed order. `ContentOf` and `WriteStandardFixtures` follow this
// order, and the pointers are valid only while `s` lives.
std::vector<const KitImage*> SkinImages(const KitSkin& s) {
  return {&s.dialog.background, &s.divider.image,  &s.logo.image,    &s.pageUp.strip,
          &s.pageDown.strip,    &s.picFrame.frame, &s.picFrame.mask, &s.picFrame.defaultPic};
}

// Children are added in the order divider, logo, page up, page down, frame. Index 1 is the logo
// ImageBox, which `BadSkinContent` relies on.
XmlControl ControlOf(const KitSkin& s) {
  const KitDialog& d = s.dialog;
  XmlControl root;
  root.cls = "UniteDialog";
  root.members = {
      Member("Name", {Item("name", d.name)}),
      Member("PageBtnRefer", {Item("refer", d.pageBtnRefer)}),
      Member("FixPageButtonPositon", {Item("fix", d.fixPageButtonPos)}),
      Member("FixHelpButtonPositon", {Item("fix", d.fixHelpButtonPos)}),
      Member("CompOffset", {Item("x", d.compOffsetX), Item("y", d.compOffsetY)}),
      Member("TextOutMargin", {Item("left", d.textMarginLeft), Item("top", d.textMarginTop),
                               Item("right", d.textMarginRight), Item("bottom", d.textMarginBottom)}),
      FontMember("CompFont", d.compFont, "chinese_color", "english_color"),
      FontMember("CandFont", d.candFont, "normal_color", "hot_color"),
      Member("Cursor", {Item("color", d.cursorColor.xml), Item("weight", d.cursorWeight)}),
      Member("DividerLine", {Item("left", d.dividerLeft), Item("top", d.dividerTop), Item("right", d.dividerRight),
                             Item("bottom", d.dividerBottom)}),
      Member("Colorize", {Item("colorize", d.colorize)}),
      StretchMember(d.stretch),
      Member("PY_DIALOG_BKGROUND", {Item("PYCS_NORMAL", d.background.name)}),
  };

  XmlControl divider;
  divider.cls = "ImageBox";
  divider.members = {Member("Name", {Item("name", s.divider.name)}),
                     LocationMember(s.divider.align, s.divider.x, s.divider.y),
                     SizeMember(s.divider.width, s.divider.height),
                     Member("PY_IMAGEBOX_BKGROUND", {Item("PYCS_NORMAL", s.divider.image.name)})};

  // The logo is the only child given a VisibleGroup member.
  XmlControl logo;
  logo.cls = "ImageBox";
  logo.members = {Member("Name", {Item("name", s.logo.name)}), LocationMember(s.logo.align, s.logo.x, s.logo.y),
                  SizeMember(s.logo.width, s.logo.height),
                  Member("VisibleGroup", {Item("visiblegroup", s.logo.visibleGroup)}),
                  Member("PY_IMAGEBOX_BKGROUND", {Item("PYCS_NORMAL", s.logo.image.name)})};

  const KitPicFrame& f = s.picFrame;
  XmlControl frame;
  frame.cls = "PicFrame";
  frame.members = {Member("Name", {Item("name", f.name)}),
                   LocationMember(f.align, f.x, f.y),
                   SizeMember(f.width, f.height),
                   Member("PY_PICFRAME_FRAME", {Item("PYCS_NORMAL", f.frame.name)}),
                   Member("PY_PICFRAME_MASK", {Item("PYCS_NORMAL", f.mask.name)}),
                   Member("PY_PICFRAME_DEFAULTPIC", {Item("PYCS_NORMAL", f.defaultPic.name)})};

  root.children = {divider, logo, ButtonControl(s.pageUp), ButtonControl(s.pageDown), frame};
  return root;
}

// frameSkin and type are written as decimal text. The account is stored under the attribute name
// "JX".
XmlInfo InfoOf(const KitSkin& s) {
  const KitInfo& i = s.info;
  XmlInfo info;
  info.file = std::vector<std::pair<std::string, std::string>>{{"version", i.version},
                                                               {"guid", i.guid},
                                                               {"name", i.name},
                                                               {"description", i.description},
                                                               {"style", i.style},
                                                               {"time", i.time},
                                                               {"frameskin", std::to_string(i.frameSkin)},
                                                               {"type", std::to_string(i.type)}};
  info.author = std::vector<std::pair<std::string, std::string>>{
      {"author", i.author}, {"JX", i.account}, {"email", i.email}, {"blog", i.blog}};
  return info;
}

// ---- Documents ----

SkinContent ContentOf(const KitSkin& skin) {
  // Images are listed in `SkinImages` order, each as its name and encoded PNG.
  SkinContent content;
  content.controlXml = ControlXml(ControlOf(skin));
  content.infoXml = InfoXml(InfoOf(skin));
  for (const KitImage* image : SkinImages(skin)) content.images.emplace_back(image->name, image->png);
  content.trailing = skin.trailing;
  return content;
}

// `forceFatSectors` is set before any stream is added. Streams are added as info, control, then
// images, and a missing XML text leaves its stream out of the document.
Bytes SkinDocument(const SkinContent& content, CfbLayout* layout, int sectorShift, uint32_t fatSectors) {
  CfbWriter writer(sectorShift);
  if (fatSectors > 0) writer.forceFatSectors(fatSectors);
  if (content.infoXml)
    writer.addStream(std::string("/") + kInfoStream, Bytes(content.infoXml->begin(), content.infoXml->end()));
  if (content.controlXml)
    writer.addStream(std::string("/") + kControlStream, Bytes(content.controlXml->begin(), content.controlXml->end()));
  for (const auto& [name, bytes] : content.images) writer.addStream("/" + name, bytes);
  return writer.build(layout);
}

// The prefix is added after `build`, so `layout` offsets are from the bare document. Damage hooks
// on the wrapped bytes must add the document's own offset.
Bytes SkinSkn(const SkinContent& content, CfbLayout* layout, int sectorShift, uint32_t fatSectors) {
  return WrapSkn(SkinDocument(content, layout, sectorShift, fatSectors), content.trailing);
}

Bytes SkinJpys(const SkinContent& content, const JpysOptions& options) { return WrapJpys(SkinSkn(content), options); }

// Each case starts from the good skin's content and changes only the part named. The images and
// trailing bytes stay intact.
SkinContent BadSkinContent(BadSkin which) {
  const KitSkin& good = GoodSkin();
  SkinContent content = ContentOf(good);
  switch (which) {
    case BadSkin::MalformedControlXml: {
      // Cut inside the root's property list: the elements never close.
      const std::string& text = *content.controlXml;
      // The Cursor member is always generated, so the cut lands there. It keeps the open
      // SKIN_CONFIG, UniteDialog, CTRL_PROPE and earlier members, none of them closed.
      content.controlXml = text.substr(0, text.find("<MEMBER name=\"Cursor\""));
      break;
    }
    case BadSkin::MalformedInfoXml:
      // The name attribute's quote is never closed, so the rest of the text becomes part of that
      // value.
      content.infoXml = "<?xml version=\"1.0\"?>\n<SKIN_INFO>\n  <FILE guid=\"x\" name=\"unclosed/>\n</SKIN_INFO>\n";
      break;
    case BadSkin::LowerCaseRootClass: {
      XmlControl root = ControlOf(good);
      root.cls = "unitedialog";
      content.controlXml = ControlXml(root);
      break;
    }
    case BadSkin::LowerCaseChildClass: {
      XmlControl root = ControlOf(good);
      // Index 1 is the logo, so only one child's class changes case.
      root.children[1].cls = "imagebox";
      content.controlXml = ControlXml(root);
      break;
    }
    case BadSkin::NoControlXml:
      content.controlXml.reset();
      break;
    case BadSkin::NoInfoXml:
      content.infoXml.reset();
      break;
    case BadSkin::NoXml:
      content.controlXml.reset();
      content.infoXml.reset();
      break;
  }
  return content;
}

// The dialog background and every box reference one "shared.png" stream. The GUID is also used as
// the skin name. A nonzero `paddingBytes` adds an unreferenced stream of zeros.
SkinContent SharedImageSkinContent(int boxes, const Bytes& png, const std::string& guid, std::size_t paddingBytes) {
  const std::string shared = "shared.png";
  XmlControl root = ControlOf(GoodSkin());
  for (XmlMember& member : root.members)
    if (member.name == "PY_DIALOG_BKGROUND") member.items = {Item("PYCS_NORMAL", shared)};
  root.children.clear();
  // At most ten boxes are made, and a zero or negative count gives none.
  for (int i = 0; i < std::min(boxes, 10); ++i) {
    XmlControl box;
    box.cls = "ImageBox";
    box.members = {Member("Name", {Item("name", "box " + std::to_string(i + 1))}), LocationMember(4, 0, 0),
                   Member("PY_IMAGEBOX_BKGROUND", {Item("PYCS_NORMAL", shared)})};
    root.children.push_back(box);
  }
  KitSkin info = GoodSkin();
  info.info.guid = guid;
  info.info.name = guid;
  SkinContent content;
  content.controlXml = ControlXml(root);
  content.infoXml = InfoXml(InfoOf(info));
  content.images.emplace_back(shared, png);
  if (paddingBytes > 0) content.images.emplace_back("unused.bin", Bytes(paddingBytes, 0));
  return content;
}

std::vector<std::string> WriteSharedImageFixtures(const std::string& folder) {
  std::vector<std::string> written;
  // This is a 4,096 by 4,096 single-colour image, large when decoded.
  const Bytes png = EncodePng(SolidImage(4096, 4096, Rgba{40, 90, 160, 255}));
  const JpysOptions jpys{.valueAt4 = 0x00020001};
  const struct {
    const char* stem;
    int boxes;
    std::size_t padding;
  } skins[] = {{"shared3", 3, 0}, {"shared10", 10, std::size_t(8) << 20}};
  for (const auto& skin : skins) {
    const Bytes skn =
        SkinSkn(SharedImageSkinContent(skin.boxes, png, std::string("Shared-Image-") + skin.stem, skin.padding));
    for (const auto& [name, bytes] : {std::pair<std::string, Bytes>{std::string(skin.stem) + ".skn", skn},
                                      {std::string(skin.stem) + ".jpys", WrapJpys(skn, jpys)}}) {
      // Any failed write returns an empty list, even though files written earlier stay on disk.
      if (!WriteFile(folder + "/" + name, bytes)) return {};
      written.push_back(name);
    }
  }
  return written;
}

// Both standard skins are written as .skn and .jpys, followed by each good-skin image and its @2x
// twin. As with the shared fixtures, any failed write returns an empty list.
std::vector<std::string> WriteStandardFixtures(const std::string& folder) {
  std::vector<std::string> written;
  const auto put = [&](const std::string& name, const Bytes& bytes) {
    if (!WriteFile(folder + "/" + name, bytes)) return false;
    written.push_back(name);
    return true;
  };
  const JpysOptions jpys{.valueAt4 = 0x00020001};
  for (const auto& [stem, skin] : {std::pair<const char*, const KitSkin*>{"good", &GoodSkin()},
                                   std::pair<const char*, const KitSkin*>{"stretch1", &Stretch1Skin()}}) {
    const SkinContent content = ContentOf(*skin);
    const Bytes skn = SkinSkn(content);
    if (!put(std::string(stem) + ".skn", skn) || !put(std::string(stem) + ".jpys", WrapJpys(skn, jpys))) return {};
  }
  for (const KitImage* image : SkinImages(GoodSkin())) {
    const std::string stem = image->name.substr(0, image->name.size() - 4);  // without ".png"
    if (!put(image->name, image->png) || !put(stem + "@2x.png", EncodePng(DoubleImage(image->image)))) return {};
  }
  return written;
}

}  // namespace sknkit
