// The skin XML reader: the control tree and the skin information from the
// two XML streams of a skin's document, with TinyXML-2. Its parser refuses
// elements nested more than 100 deep, and the tree below is built without
// recursion, so crafted XML cannot exhaust the stack.
#include "ui/skn/skin_xml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/limits/JXSkinPackageLimits.h"

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

constexpr const char* kControlStream = "/skinConfig-unite-ver2.0.xml";
constexpr const char* kInfoStream = "/skininfo-ver2.0.xml";
constexpr int kMaxChildren = 10;
// Streams are read in pieces of this size, so memory follows what the reads
// really yield rather than a recorded size the document may not hold.
constexpr unsigned long kReadChunk = 64 * 1024;

using CBytes = SknBytesPtr;
using ControlPtr = SknControlPtr;
using InfoPtr = SknInfoPtr;

// Thrown when the images of a document take more than its budget: the
// control tree being built is given up whole.
struct ImageBudgetSpent {};

// The document being read and what is left of its image budget: every image
// read counts its bytes against it, however many controls name one stream,
// so a small document cannot multiply into gigabytes of copies.
struct Reader {
  explicit Reader(POLE::Storage* s)
      : storage(s), budget(jxlimits::SkinImageBudget(static_cast<int64_t>(s != nullptr ? s->documentSize() : 0))) {}
  POLE::Storage* storage;
  int64_t budget;
};

// A copy of `text` from the C allocator; throws when it cannot be had, so
// the entrance that started the work gives none.
char* DupString(const char* text) {
  char* copy = ::strdup(text);
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

// Replaces an owned string.
void SetString(char** field, const char* text) {
  char* copy = DupString(text);
  std::free(*field);
  *field = copy;
}

// A decimal integer read as atoi reads it (white space, sign, digits up to
// the first other character), held to the 32-bit range; 0 when absent.
int32_t ReadInt(const char* value) {
  if (value == nullptr) return 0;
  long number = std::strtol(value, nullptr, 10);
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(number);
}

// A hexadecimal colour read with "%x", stored low byte first; 0 when absent
// or unreadable.
void ReadColor(const char* value, uint8_t* color) {
  unsigned int number = 0;
  if (value != nullptr && std::sscanf(value, "%x", &number) != 1) number = 0;
  color[0] = static_cast<uint8_t>(number & 0xFF);
  color[1] = static_cast<uint8_t>((number >> 8) & 0xFF);
  color[2] = static_cast<uint8_t>((number >> 16) & 0xFF);
}

// Reads a whole stream. False when the stream does not open, or when it
// yields more than `cap` bytes (then *size is set to cap + 1 and nothing is
// kept); throws when the bytes cannot be held. An empty stream gives null
// and 0.
bool ReadStream(POLE::Storage* storage, const std::string& path, CBytes* data, int* size, int64_t cap = INT_MAX - 1) {
  POLE::Stream stream(storage, path);
  if (stream.fail()) return false;
  // One byte past the cap tells a stream above it from one at it.
  const uint64_t most = static_cast<uint64_t>(std::clamp<int64_t>(cap, 0, INT_MAX - 1)) + 1;
  unsigned long limit = stream.size();
  if (limit > most) limit = static_cast<unsigned long>(most);
  std::vector<unsigned char> bytes;
  while (bytes.size() < limit) {
    const std::size_t done = bytes.size();
    const unsigned long want = std::min<unsigned long>(kReadChunk, limit - done);
    bytes.resize(done + want);
    unsigned long got = stream.read(bytes.data() + done, want);
    if (got > want) got = want;
    bytes.resize(done + got);
    if (got < want) break;
  }
  if (bytes.size() > static_cast<uint64_t>(cap)) {
    *size = static_cast<int>(bytes.size());
    return false;
  }
  CBytes copy;
  if (!bytes.empty()) {
    copy.reset(static_cast<unsigned char*>(std::malloc(bytes.size())));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy.get(), bytes.data(), bytes.size());
  }
  *data = std::move(copy);
  *size = static_cast<int>(bytes.size());
  return true;
}

// Parses the bytes of an XML stream up to its first zero byte.
bool ParseXml(tinyxml2::XMLDocument& doc, const CBytes& data, int size) {
  const char* text = reinterpret_cast<const char*>(data.get());
  const std::size_t length = ::strnlen(text, static_cast<std::size_t>(size));
  return doc.Parse(text, length) == tinyxml2::XML_SUCCESS;
}

// --- Member tables -------------------------------------------------------

// How a MEMBER is read: its first child only, every child by name, or image
// children tried in order.
enum class Way { kSingle, kSeveral, kImage };

enum class Conv {
  kInt,           // int32_t*
  kString,        // char**
  kColor,         // uint8_t[3]
  kImage,         // SKN_IMAGE_BUFFER*
  kImageBoxName,  // SKN_IMAGEBOX_CTRL_PROPE*: name, then imageKind
  kButtonName,    // SKN_BUTTON_CTRL_PROPE*: name, then buttonKind
};

struct Field {
  const char* child = nullptr;  // the child's "name"; null ends the list
  Conv conv = Conv::kInt;
  void* target = nullptr;
};

Field IntField(const char* child, int32_t* target) { return {child, Conv::kInt, target}; }
Field StringField(const char* child, char** target) { return {child, Conv::kString, target}; }
Field ColorField(const char* child, uint8_t* target) { return {child, Conv::kColor, target}; }
Field ImageField(const char* child, SKN_IMAGE_BUFFER* target) { return {child, Conv::kImage, target}; }

constexpr int kMaxFields = 8;

struct Member {
  const char* name;
  Way way;
  Field fields[kMaxFields];
};

// The divider line's name, and the page buttons'.
constexpr const char* kDividerName = "同窗口的分割线";
constexpr const char* kPageUpName = "同窗口的向前翻页按钮";
constexpr const char* kPageDownName = "同窗口的向后翻页按钮";

// Fills one field from a child element's "value".
void Apply(const Field& field, const XMLElement* child) {
  const char* value = child->Attribute("value");
  switch (field.conv) {
    case Conv::kInt:
      *static_cast<int32_t*>(field.target) = ReadInt(value);
      break;
    case Conv::kString:
      if (value != nullptr) SetString(static_cast<char**>(field.target), value);
      break;
    case Conv::kColor:
      ReadColor(value, static_cast<uint8_t*>(field.target));
      break;
    case Conv::kImageBoxName:
      if (value != nullptr) {
        auto* prope = static_cast<SKN_IMAGEBOX_CTRL_PROPE*>(field.target);
        SetString(&prope->name, value);
        prope->imageKind = std::strcmp(value, kDividerName) == 0 ? 0 : 1;
      }
      break;
    case Conv::kButtonName:
      if (value != nullptr) {
        auto* prope = static_cast<SKN_BUTTON_CTRL_PROPE*>(field.target);
        SetString(&prope->name, value);
        prope->buttonKind = std::strcmp(value, kPageUpName) == 0 ? 0 : std::strcmp(value, kPageDownName) == 0 ? 1 : 2;
      }
      break;
    case Conv::kImage:
      break;  // read by ReadImage
  }
}

// Tries the MEMBER's children named `field.child` in order: each with a
// "value" names the image, and the first whose stream yields bytes gives
// them. The bytes are taken from the document's image budget; an image
// beyond what is left of it spends the budget and ends the reading.
void ReadImage(const XMLElement* member, const Field& field, Reader& reader) {
  auto* image = static_cast<SKN_IMAGE_BUFFER*>(field.target);
  for (const XMLElement* child = member->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("name");
    if (name == nullptr || std::strcmp(name, field.child) != 0) continue;
    const char* value = child->Attribute("value");
    if (value == nullptr) continue;
    char* copy = DupString(value);
    SKN_FreeImage(*image);
    image->name = copy;
    CBytes data;
    int size = 0;
    const bool read = ReadStream(reader.storage, std::string("/") + value, &data, &size, reader.budget);
    if (!read && size > reader.budget) throw ImageBudgetSpent();
    if (read && size > 0) {
      reader.budget -= size;
      image->data = data.release();
      image->size = size;
      return;
    }
  }
}

void ReadMember(const XMLElement* member, const Member& entry, Reader& reader) {
  switch (entry.way) {
    case Way::kSingle: {
      const XMLElement* child = member->FirstChildElement();
      if (child == nullptr) return;
      const char* name = child->Attribute("name");
      if (name != nullptr && std::strcmp(name, entry.fields[0].child) == 0) Apply(entry.fields[0], child);
      return;
    }
    case Way::kSeveral:
      for (const XMLElement* child = member->FirstChildElement(); child != nullptr;
           child = child->NextSiblingElement()) {
        const char* name = child->Attribute("name");
        if (name == nullptr) continue;
        for (const Field& field : entry.fields) {
          if (field.child == nullptr) break;
          if (std::strcmp(name, field.child) == 0) {
            Apply(field, child);
            break;
          }
        }
      }
      return;
    case Way::kImage:
      ReadImage(member, entry.fields[0], reader);
      return;
  }
}

// Reads every "MEMBER" of a "CTRL_PROPE" element by the class's table; a
// MEMBER whose name is not in the table is passed over.
template <std::size_t N>
void ReadMembers(const XMLElement* ctrlPrope, const Member (&table)[N], Reader& reader) {
  for (const XMLElement* member = ctrlPrope->FirstChildElement("MEMBER"); member != nullptr;
       member = member->NextSiblingElement("MEMBER")) {
    const char* name = member->Attribute("name");
    if (name == nullptr) continue;
    for (const Member& entry : table) {
      if (std::strcmp(name, entry.name) == 0) {
        ReadMember(member, entry, reader);
        break;
      }
    }
  }
}

// Rows shared by several classes.
Member StretchMember(SKN_CTRL_PROPE* p) {
  return {"Stretch",
          Way::kSeveral,
          {IntField("mode", &p->stretchMode), IntField("left", &p->stretchLeft), IntField("top", &p->stretchTop),
           IntField("right", &p->stretchRight), IntField("bottom", &p->stretchBottom)}};
}
Member ColorizeMember(SKN_CTRL_PROPE* p) { return {"Colorize", Way::kSingle, {IntField("colorize", &p->colorize)}}; }
Member LocationMember(SKN_IMAGEBOX_CTRL_PROPE* p) {
  return {"Location", Way::kSeveral, {IntField("Align", &p->align), IntField("x", &p->x), IntField("y", &p->y)}};
}
Member SizeMember(SKN_IMAGEBOX_CTRL_PROPE* p) {
  return {"Size", Way::kSeveral, {IntField("w", &p->width), IntField("h", &p->height)}};
}
Member VisibleGroupMember(SKN_IMAGEBOX_CTRL_PROPE* p) {
  return {"VisibleGroup", Way::kSingle, {IntField("visiblegroup", &p->visibleGroup)}};
}
Member FontMember(const char* name, SKN_FONT* font, const char* primary, const char* secondary) {
  return {name,
          Way::kSeveral,
          {StringField("chfont_name", &font->chName), StringField("enfont_name", &font->enName),
           IntField("chfont_size", &font->chSize), IntField("chfont_bold", &font->chBold),
           IntField("enfont_size", &font->enSize), IntField("enfont_bold", &font->enBold),
           ColorField(primary, font->primaryColor), ColorField(secondary, font->secondaryColor)}};
}

void FillDialog(const XMLElement* ctrlPrope, SKN_DIALOG_CTRL_PROPE* p, Reader& reader) {
  if (ctrlPrope == nullptr || p == nullptr) return;
  const Member table[] = {
      {"Name", Way::kSingle, {StringField("name", &p->name)}},
      {"PageBtnRefer", Way::kSingle, {IntField("refer", &p->pageBtnRefer)}},
      {"FixPageButtonPositon", Way::kSingle, {IntField("fix", &p->fixPageButtonPos)}},
      {"FixHelpButtonPositon", Way::kSingle, {IntField("fix", &p->fixHelpButtonPos)}},
      {"CompOffset", Way::kSeveral, {IntField("x", &p->compOffsetX), IntField("y", &p->compOffsetY)}},
      {"TextOutMargin",
       Way::kSeveral,
       {IntField("left", &p->textMarginLeft), IntField("top", &p->textMarginTop),
        IntField("right", &p->textMarginRight), IntField("bottom", &p->textMarginBottom)}},
      FontMember("CompFont", &p->compFont, "chinese_color", "english_color"),
      FontMember("CandFont", &p->candFont, "normal_color", "hot_color"),
      {"Cursor", Way::kSeveral, {ColorField("color", p->cursorColor), IntField("weight", &p->cursorWeight)}},
      {"DividerLine",
       Way::kSeveral,
       {IntField("left", &p->dividerLeft), IntField("top", &p->dividerTop), IntField("right", &p->dividerRight),
        IntField("bottom", &p->dividerBottom)}},
      ColorizeMember(p),
      StretchMember(p),
      {"PY_DIALOG_BKGROUND", Way::kImage, {ImageField("PYCS_NORMAL", &p->image)}},
  };
  ReadMembers(ctrlPrope, table, reader);
}

void FillImageBox(const XMLElement* ctrlPrope, SKN_IMAGEBOX_CTRL_PROPE* p, Reader& reader) {
  if (ctrlPrope == nullptr || p == nullptr) return;
  const Member table[] = {
      {"Name", Way::kSingle, {{"name", Conv::kImageBoxName, p}}},
      LocationMember(p),
      SizeMember(p),
      VisibleGroupMember(p),
      ColorizeMember(p),
      StretchMember(p),
      {"PY_IMAGEBOX_BKGROUND", Way::kImage, {ImageField("PYCS_NORMAL", &p->image)}},
  };
  ReadMembers(ctrlPrope, table, reader);
}

void FillButton(const XMLElement* ctrlPrope, SKN_BUTTON_CTRL_PROPE* p, Reader& reader) {
  if (ctrlPrope == nullptr || p == nullptr) return;
  const Member table[] = {
      {"Name", Way::kSingle, {{"name", Conv::kButtonName, p}}},
      LocationMember(p),
      SizeMember(p),
      VisibleGroupMember(p),
      ColorizeMember(p),
      StretchMember(p),
      {"Tips", Way::kSingle, {StringField("tips", &p->tips)}},
      {"TextOutMargin",
       Way::kSeveral,
       {IntField("left", &p->textMarginLeft), IntField("top", &p->textMarginTop),
        IntField("right", &p->textMarginRight), IntField("bottom", &p->textMarginBottom)}},
      {"PY_BTN_BKGROUND", Way::kImage, {ImageField("PYCS_UNDIFINE", &p->image)}},
  };
  ReadMembers(ctrlPrope, table, reader);
}

void FillPicFrame(const XMLElement* ctrlPrope, SKN_PICFRAME_CTRL_PROPE* p, Reader& reader) {
  if (ctrlPrope == nullptr || p == nullptr) return;
  const Member table[] = {
      {"Name", Way::kSingle, {StringField("name", &p->name)}},
      LocationMember(p),
      SizeMember(p),
      VisibleGroupMember(p),
      ColorizeMember(p),
      StretchMember(p),
      {"PY_PICFRAME_FRAME", Way::kImage, {ImageField("PYCS_NORMAL", &p->image)}},
      {"PY_PICFRAME_MASK", Way::kImage, {ImageField("PYCS_NORMAL", &p->mask)}},
      {"PY_PICFRAME_DEFAULTPIC", Way::kImage, {ImageField("PYCS_NORMAL", &p->defaultPic)}},
  };
  ReadMembers(ctrlPrope, table, reader);
}

// The control of one "CONTROL" element, its property record filled, without
// its children; null when the node is no "CONTROL" element of a known class.
ControlPtr MakeControl(const XMLNode* node, Reader& reader) {
  const XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
  if (element == nullptr || std::strcmp(element->Name(), "CONTROL") != 0) return nullptr;
  const char* cls = element->Attribute("class");
  if (cls == nullptr) return nullptr;
  const XMLElement* ctrlPrope = element->FirstChildElement("CTRL_PROPE");
  ControlPtr control;
  if (std::strcmp(cls, "UniteDialog") == 0) {
    control.reset(new SKN_CONTROL);
    auto* prope = new SKN_DIALOG_CTRL_PROPE;
    control->type = SKN_CTRL_DIALOG;
    control->prope = prope;
    FillDialog(ctrlPrope, prope, reader);
  } else if (std::strcmp(cls, "ImageBox") == 0) {
    control.reset(new SKN_CONTROL);
    auto* prope = new SKN_IMAGEBOX_CTRL_PROPE;
    control->type = SKN_CTRL_IMAGEBOX;
    control->prope = prope;
    FillImageBox(ctrlPrope, prope, reader);
  } else if (std::strcmp(cls, "Button") == 0) {
    control.reset(new SKN_CONTROL);
    auto* prope = new SKN_BUTTON_CTRL_PROPE;
    control->type = SKN_CTRL_BUTTON;
    control->prope = prope;
    FillButton(ctrlPrope, prope, reader);
  } else if (std::strcmp(cls, "PicFrame") == 0) {
    control.reset(new SKN_CONTROL);
    auto* prope = new SKN_PICFRAME_CTRL_PROPE;
    control->type = SKN_CTRL_PICFRAME;
    control->prope = prope;
    FillPicFrame(ctrlPrope, prope, reader);
  }
  return control;
}

// The tree below a "CONTROL" element, built with a work list instead of
// recursion. Every child element of a "CTRL_CHILD" takes a slot, null when
// it yields no control; elements beyond the tenth are ignored.
ControlPtr BuildTree(const XMLNode* node, Reader& reader) {
  ControlPtr root = MakeControl(node, reader);
  if (!root) return root;
  std::vector<std::pair<const XMLElement*, SKN_CONTROL*>> pending;
  pending.emplace_back(node->ToElement(), root.get());
  while (!pending.empty()) {
    auto [element, control] = pending.back();
    pending.pop_back();
    const XMLElement* holder = element->FirstChildElement("CTRL_CHILD");
    if (holder == nullptr) continue;
    for (const XMLElement* child = holder->FirstChildElement(); child != nullptr && control->childCount < kMaxChildren;
         child = child->NextSiblingElement()) {
      ControlPtr made = MakeControl(child, reader);
      SKN_CONTROL* slot = made.release();
      control->children[control->childCount++] = slot;
      if (slot != nullptr) pending.emplace_back(child, slot);
    }
  }
  return root;
}

void SetAttribute(const XMLElement* element, const char* attribute, char** field) {
  const char* value = element->Attribute(attribute);
  if (value != nullptr) SetString(field, value);
}

InfoPtr BuildInfo(const XMLElement* root) {
  if (root == nullptr) return nullptr;
  InfoPtr info(new SKN_INFO);
  if (const XMLElement* file = root->FirstChildElement("FILE")) {
    SetAttribute(file, "version", &info->version);
    SetAttribute(file, "guid", &info->guid);
    SetAttribute(file, "name", &info->name);
    SetAttribute(file, "description", &info->description);
    SetAttribute(file, "style", &info->style);
    SetAttribute(file, "time", &info->time);
    info->frameSkin = ReadInt(file->Attribute("frameskin"));
    info->type = ReadInt(file->Attribute("type"));
  }
  if (const XMLElement* author = root->FirstChildElement("AUTHOR")) {
    SetAttribute(author, "author", &info->author);
    SetAttribute(author, "JX", &info->account);
    SetAttribute(author, "email", &info->email);
    SetAttribute(author, "blog", &info->blog);
  }
  return info;
}

}  // namespace

bool extract(POLE::Storage* storage, const std::string& path, unsigned char** data, int* size) {
  if (storage == nullptr || data == nullptr || size == nullptr) return false;
  try {
    CBytes bytes;
    int count = 0;
    if (!ReadStream(storage, path, &bytes, &count)) return false;
    *data = bytes.release();
    *size = count;
    return true;
  } catch (...) {
    return false;
  }
}

SKN_CONTROL* parseSkinControlXML(POLE::Storage* storage) {
  if (storage == nullptr) return nullptr;
  try {
    CBytes bytes;
    int size = 0;
    if (!ReadStream(storage, kControlStream, &bytes, &size, jxlimits::kMaxSkinXmlBytes) || size <= 0) return nullptr;
    tinyxml2::XMLDocument doc;
    if (!ParseXml(doc, bytes, size)) return nullptr;
    const XMLElement* root = doc.FirstChildElement();
    if (root == nullptr) return nullptr;
    Reader reader(storage);
    return BuildTree(root->FirstChildElement("CONTROL"), reader).release();
  } catch (...) {
    return nullptr;
  }
}

SKN_INFO* parseSkinInfoXML(POLE::Storage* storage) {
  if (storage == nullptr) return nullptr;
  try {
    CBytes bytes;
    int size = 0;
    if (!ReadStream(storage, kInfoStream, &bytes, &size, jxlimits::kMaxSkinXmlBytes) || size <= 0) return nullptr;
    tinyxml2::XMLDocument doc;
    if (!ParseXml(doc, bytes, size)) return nullptr;
    return BuildInfo(doc.FirstChildElement()).release();
  } catch (...) {
    return nullptr;
  }
}

SKN_CONTROL* createCtrlPrope(const XMLNode* node, POLE::Storage* storage) {
  try {
    Reader reader(storage);
    return BuildTree(node, reader).release();
  } catch (...) {
    return nullptr;
  }
}

SKN_INFO* createSkinInfo(const XMLElement* root) {
  try {
    return BuildInfo(root).release();
  } catch (...) {
    return nullptr;
  }
}

// The public member parsers leave a record partly filled when memory runs
// out or the images spend the document's budget (each call has a budget of
// its own); the tree builders above give none instead.
void parseDialogCtrlPrope(const XMLElement* ctrlPrope, SKN_DIALOG_CTRL_PROPE* prope, POLE::Storage* storage) {
  try {
    Reader reader(storage);
    FillDialog(ctrlPrope, prope, reader);
  } catch (...) {
  }
}

void parseImageBoxCtrlPrope(const XMLElement* ctrlPrope, SKN_IMAGEBOX_CTRL_PROPE* prope, POLE::Storage* storage) {
  try {
    Reader reader(storage);
    FillImageBox(ctrlPrope, prope, reader);
  } catch (...) {
  }
}

void parseButtonCtrlPrope(const XMLElement* ctrlPrope, SKN_BUTTON_CTRL_PROPE* prope, POLE::Storage* storage) {
  try {
    Reader reader(storage);
    FillButton(ctrlPrope, prope, reader);
  } catch (...) {
  }
}

void parsePicFrameCtrlPrope(const XMLElement* ctrlPrope, SKN_PICFRAME_CTRL_PROPE* prope, POLE::Storage* storage) {
  try {
    Reader reader(storage);
    FillPicFrame(ctrlPrope, prope, reader);
  } catch (...) {
  }
}
