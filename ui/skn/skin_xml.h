// Reads a skin's two XML streams into the records of skn_api.h:
// "/skinConfig-unite-ver2.0.xml" becomes the control tree and
// "/skininfo-ver2.0.xml" the skin information. The image streams that the
// control XML names are read from the same document as raw bytes.
//
// Nothing here throws or prints: a missing stream, an empty one, one above
// the XML limit (limits/JXSkinPackageLimits.h), malformed XML or an
// allocation that cannot be met gives none.
#ifndef JX_UI_SKN_SKIN_XML_H
#define JX_UI_SKN_SKIN_XML_H

#include <string>

#include "ui/skn/pole.h"
#include "ui/skn/skn_api.h"

namespace tinyxml2 {
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

// The control tree of an open storage (free it with SKN_ReleaseControl), or
// null.
SKN_CONTROL* parseSkinControlXML(POLE::Storage* storage);
// The skin information of an open storage (free it with SKN_ReleaseInfo), or
// null.
SKN_INFO* parseSkinInfoXML(POLE::Storage* storage);

// Builds the control of a "CONTROL" element and, below it, the controls of
// its "CTRL_CHILD" element. Null unless `node` is a "CONTROL" element with a
// known "class".
SKN_CONTROL* createCtrlPrope(const tinyxml2::XMLNode* node, POLE::Storage* storage);
// Builds the information from the information XML's root element; null when
// `root` is null.
SKN_INFO* createSkinInfo(const tinyxml2::XMLElement* root);

// Fill a property record from a "CTRL_PROPE" element (nothing when it is
// null), by the member table of the record's class.
void parseDialogCtrlPrope(const tinyxml2::XMLElement* ctrlPrope, SKN_DIALOG_CTRL_PROPE* prope, POLE::Storage* storage);
void parseImageBoxCtrlPrope(const tinyxml2::XMLElement* ctrlPrope, SKN_IMAGEBOX_CTRL_PROPE* prope,
                            POLE::Storage* storage);
void parseButtonCtrlPrope(const tinyxml2::XMLElement* ctrlPrope, SKN_BUTTON_CTRL_PROPE* prope, POLE::Storage* storage);
void parsePicFrameCtrlPrope(const tinyxml2::XMLElement* ctrlPrope, SKN_PICFRAME_CTRL_PROPE* prope,
                            POLE::Storage* storage);

// Reads the stream at `path` into a new buffer from the C allocator (free it
// with free): `*data` and `*size` receive exactly the bytes the stream's
// reads yield (null and 0 for an empty stream). False, with the outputs
// untouched, when the stream does not open or the bytes cannot be held.
bool extract(POLE::Storage* storage, const std::string& path, unsigned char** data, int* size);

#endif  // JX_UI_SKN_SKIN_XML_H
