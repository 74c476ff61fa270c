// The JX skin-package interface: unpacks jpys packages to skn images, reads
// the control tree and the skin information of an skn image, and dumps its
// streams. Flat C-linkage functions over plain records; every function runs
// on the caller's thread and keeps nothing between calls.
//
// Every record starts zeroed (integers, colours) and absent (strings, byte
// buffers, pointers). Strings are zero-terminated UTF-8 from the C allocator;
// a record owns everything it points to.
#ifndef JX_UI_SKN_SKN_API_H
#define JX_UI_SKN_SKN_API_H

#include <cstdint>
#include <cstdlib>
#include <memory>

// The kind of a control, from its "class" attribute.
enum SKN_CTRL_TYPE : int32_t {
  SKN_CTRL_DIALOG = 0,    // "UniteDialog"
  SKN_CTRL_IMAGEBOX = 1,  // "ImageBox"
  SKN_CTRL_BUTTON = 2,    // "Button"
  SKN_CTRL_PICFRAME = 3,  // "PicFrame"
};

// A colour as three bytes: [0] the lowest 8 bits of the hexadecimal value
// written in the XML, [1] the next 8, [2] bits 16 to 23.
typedef uint8_t SKN_COLOR[3];

// One image taken from the document.
struct SKN_IMAGE_BUFFER {
  char* name = nullptr;     // the stream name as the XML gives it, without "/"
  uint8_t* data = nullptr;  // the stream's bytes
  int32_t size = 0;         // bytes in data; 0 when nothing was read
};

struct SKN_FONT {
  char* chName = nullptr;
  char* enName = nullptr;
  int32_t chSize = 0;
  int32_t chBold = 0;
  int32_t enSize = 0;
  int32_t enBold = 0;
  // Composition font: Chinese and English colour; candidate font: normal and
  // highlighted colour.
  SKN_COLOR primaryColor = {0, 0, 0};
  SKN_COLOR secondaryColor = {0, 0, 0};
};

// Frees a string or byte buffer of a record and an image's or font's contents.
void SKN_FreeImage(SKN_IMAGE_BUFFER& image);
void SKN_FreeFont(SKN_FONT& font);

// The base of every property record, destroyed through its virtual
// destructor.
struct SKN_CTRL_PROPE {
  char* name = nullptr;
  int32_t colorize = 0;
  // The nine-part background's mode and insets.
  int32_t stretchMode = 0;
  int32_t stretchLeft = 0;
  int32_t stretchTop = 0;
  int32_t stretchRight = 0;
  int32_t stretchBottom = 0;
  // The background of a dialog, image box or button; a picture frame's frame.
  SKN_IMAGE_BUFFER image;

  SKN_CTRL_PROPE() = default;
  SKN_CTRL_PROPE(const SKN_CTRL_PROPE&) = delete;
  SKN_CTRL_PROPE& operator=(const SKN_CTRL_PROPE&) = delete;
  virtual ~SKN_CTRL_PROPE();
};

struct SKN_DIALOG_CTRL_PROPE : SKN_CTRL_PROPE {
  int32_t pageBtnRefer = 0;
  int32_t fixPageButtonPos = 0;
  int32_t fixHelpButtonPos = 0;
  int32_t compOffsetX = 0;
  int32_t compOffsetY = 0;
  int32_t textMarginLeft = 0;
  int32_t textMarginTop = 0;
  int32_t textMarginRight = 0;
  int32_t textMarginBottom = 0;
  SKN_FONT compFont;
  SKN_FONT candFont;
  SKN_COLOR cursorColor = {0, 0, 0};
  int32_t cursorWeight = 0;
  int32_t dividerLeft = 0;
  int32_t dividerTop = 0;
  int32_t dividerRight = 0;
  int32_t dividerBottom = 0;
  ~SKN_DIALOG_CTRL_PROPE() override;
};

struct SKN_IMAGEBOX_CTRL_PROPE : SKN_CTRL_PROPE {
  // 0: the divider line (named "同窗口的分割线", or no name member); 1: any
  // other image box.
  int32_t imageKind = 0;
  int32_t align = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t visibleGroup = 0;
};

struct SKN_BUTTON_CTRL_PROPE : SKN_IMAGEBOX_CTRL_PROPE {
  // 0: page up ("同窗口的向前翻页按钮", or no name member); 1: page down
  // ("同窗口的向后翻页按钮"); 2: any other button.
  int32_t buttonKind = 0;
  char* tips = nullptr;
  int32_t textMarginLeft = 0;
  int32_t textMarginTop = 0;
  int32_t textMarginRight = 0;
  int32_t textMarginBottom = 0;
  ~SKN_BUTTON_CTRL_PROPE() override;
};

struct SKN_PICFRAME_CTRL_PROPE : SKN_IMAGEBOX_CTRL_PROPE {
  SKN_IMAGE_BUFFER mask;
  SKN_IMAGE_BUFFER defaultPic;
  ~SKN_PICFRAME_CTRL_PROPE() override;
};

// One node of the control tree.
struct SKN_CONTROL {
  SKN_CTRL_TYPE type = SKN_CTRL_DIALOG;
  SKN_CTRL_PROPE* prope = nullptr;
  // Slots 0 to childCount - 1 are in use; a slot may be null (a child
  // element that yielded no control still takes its slot).
  SKN_CONTROL* children[10] = {};
  int32_t childCount = 0;
};

// The skin's information.
struct SKN_INFO {
  char* version = nullptr;
  char* guid = nullptr;
  char* name = nullptr;
  char* description = nullptr;
  char* style = nullptr;
  char* time = nullptr;
  char* author = nullptr;
  char* account = nullptr;  // the author's JX account
  char* email = nullptr;
  char* blog = nullptr;
  int32_t frameSkin = 0;
  int32_t type = 0;
};

extern "C" {

// Unpacks a jpys package. On true `*image` is a fresh buffer from the C
// allocator (free it with free) of `*size` bytes; on false both are untouched.
// The package must be a regular file (opened without blocking) within the
// package limit, and its image within the skn image limit
// (limits/JXSkinPackageLimits.h).
bool SKN_UnzipJpysToBuffer(const char* jpysPath, unsigned char** image, int* size);
// Unpacks a jpys package into the skn file at `sknPath` (replaced whole),
// under the same limits, inflating it a piece at a time: neither the package
// nor the image is held whole. On false `sknPath` is untouched.
bool SKN_UnzipJpysToFile(const char* jpysPath, const char* sknPath);
// Reads the control tree and/or the information of an skn file. Either
// output may be null; free what is received with SKN_ReleaseControl and
// SKN_ReleaseInfo. The images of the tree are read against one budget per
// document (limits/JXSkinPackageLimits.h), however many controls name the
// same stream; a document whose images spend it gives no tree.
bool SKN_ExtractFromSknFile(const char* sknPath, SKN_CONTROL** control, SKN_INFO** info);
// The same for an skn image in memory.
bool SKN_ExtractFromSknBuffer(const unsigned char* image, int size, SKN_CONTROL** control, SKN_INFO** info);
// Destroy a tree or a record; null is accepted. Always true.
bool SKN_ReleaseControl(SKN_CONTROL* control);
bool SKN_ReleaseInfo(SKN_INFO* info);
// Write every stream of a skin's document into `outDir` as separate files.
bool SKN_DumpSknFile(const char* sknPath, const char* outDir);
bool SKN_DumpJpysFile(const char* jpysPath, const char* outDir);

}  // extern "C"

// Owning handles for C++ callers: a tree, a record, and a buffer from the C
// allocator.
struct SknControlDeleter {
  void operator()(SKN_CONTROL* control) const { SKN_ReleaseControl(control); }
};
struct SknInfoDeleter {
  void operator()(SKN_INFO* info) const { SKN_ReleaseInfo(info); }
};
struct SknFreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using SknControlPtr = std::unique_ptr<SKN_CONTROL, SknControlDeleter>;
using SknInfoPtr = std::unique_ptr<SKN_INFO, SknInfoDeleter>;
using SknBytesPtr = std::unique_ptr<unsigned char, SknFreeDeleter>;

#endif  // JX_UI_SKN_SKN_API_H
