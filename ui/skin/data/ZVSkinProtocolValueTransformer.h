// The string forms of a Mac-protocol skin description's values: points,
// sizes, rectangles, colours and text attributes, and back. Every reader
// accepts any property-list value and never fails: a value that is not a
// string, or a string that does not parse, gives the fixed default. Written
// forms round to whole numbers ("%.0f"), alpha to two decimals.
#pragma once

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What a point is used for; it chooses the default of a point that does not
// parse: kind 1 (a status tip's text position) (20, 17), kind 2 (a mode
// popup's offset) (7, 6), every other kind (0, 0).
enum ZVSkinPointKind : int {
  ZVSkinPointPlain = 0,
  ZVSkinPointGrowlText = 1,
  ZVSkinPointHummingOffset = 2,
  ZVSkinPointBannerTitle = 3,
};

// What a text style is used for; it chooses the default text colour: kind 1
// (notification texts) grey 217/255, kind 2 (a mode popup) white, every
// other kind black.
enum ZVSkinTextKind : int {
  ZVSkinTextCandidate = 0,
  ZVSkinTextNotification = 1,
  ZVSkinTextHumming = 2,
};

class ZVSkinProtocolValueTransformer {
 public:
  // "x,y": exactly two components, else the kind's default.
  static JXPoint pointFromString(const QVariant& value, int kind);
  static QString stringFromPoint(JXPoint point);
  // "width,height": exactly two components, else 0 × 0.
  static JXSize sizeFormString(const QVariant& value);
  static QString stringFromSize(JXSize size);
  // "x,y,width,height": exactly four components, else all 0.
  static JXRect rectFromString(const QVariant& value);
  static QString stringFromRect(const JXRect& rect);
  // "r,g,b" or "r,g,b,a" with r, g, b from 0 to 255 and a from 0 to 1 (bounds
  // included); anything else is opaque black.
  static QColor colorFromString(const QVariant& value);
  // "r,g,b,a" as "%.0f,%.0f,%.0f,%.2f"; a null string for an invalid colour
  // (no colour).
  static QString stringFromColor(const QColor& color);

  // The drawing attributes of a raw text-attribute dictionary (FontName,
  // FontStyle "bold|italic", FontSize, FontColor). Without a dictionary: the
  // kind's colour and the system font of 12 points. With one: the size
  // clamped into 12 to 96, the colour from FontColor (black when missing,
  // whatever the kind), the named font (the system font when it is not
  // installed) with the style's traits (1 italic, 2 bold).
  static JXTextAttributes attrDictFromRawDict(const QVariant& raw, int kind);
  // The raw dictionary of drawing attributes; without attributes the default
  // one (FontColor "0,0,0,1", FontName "SystemDefault", FontSize "16",
  // FontStyle "0|0").
  static QVariantMap rawDictFromAttrDict(const JXTextAttributes* attrs);

  // The default text colour of a text kind.
  static QColor defaultTextColor(int kind);
};
