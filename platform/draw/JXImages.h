// Images of the views: decoding with limits, the "@2x" naming rule, images
// of the resources folder, and what QPainter lacks (a blurred drop shadow,
// tinting through an image's alpha).
//
// An image is a QImage; a null QImage is an absent image, which every view
// skips. An image's size in points is its pixel size divided by its
// devicePixelRatio: a file whose name without extension ends in "@2x" is a
// double-density image and loads with ratio 2, so it shows at half its pixel
// size.
#pragma once

#include "JXGeometry.h"
#include "platform/limits/JXImageLimits.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Limits of a decoded image (limits/JXImageLimits.h): no side above 8192
// pixels, at most 16 million pixels, at most 64 MB of encoded bytes. An
// image beyond them, or one that does not decode whole (a PNG cut short),
// is absent.
inline constexpr int kJXMaxImageSide = int(jxlimits::kMaxImageSide);
inline constexpr qint64 kJXMaxImagePixels = jxlimits::kMaxImagePixels;
inline constexpr qint64 kJXMaxImageBytes = jxlimits::kMaxImageFileBytes;

// Decodes `bytes` (PNG, or any format Qt's image readers know) with density
// 1; absent when it breaks a limit or does not decode.
QImage JXImageFromData(const QByteArray& bytes);
QImage JXImageFromData(const uint8_t* bytes, qint64 size);

// The pixel size the header of `bytes` gives, read without decoding the
// pixels; invalid when the header does not read or the size breaks a limit
// (such an image would be absent). What a decode of the same bytes costs
// can so be counted before it is done.
QSize JXImageSizeFromData(const uint8_t* bytes, qint64 size);

// Decodes the file at `path`; an "@2x" file gets density 2. Only a regular
// file is read, opened without blocking (a FIFO or a device is absent).
QImage JXImageFromFile(const QString& path);

// Every image of a multi-image file (a TIFF with several resolutions), in
// file order, within the same limits; an image that does not decode ends the
// list. Density 1 each.
QList<QImage> JXImagesFromFile(const QString& path);

// True when the file name without its extension ends in "@2x".
bool JXIsDoubleDensityName(const QString& path);

// `path` with "@2x" put before the extension ("a/b.png" gives "a/b@2x.png").
QString JXDoubleDensityPath(const QString& path);

// The path of the resource `name` in the resources folder
// (JXBundle::main()); a name without extension is looked up as "name.png".
// Empty when there is none.
QString JXBundleImagePath(const QString& name);

// The image `name` of the resources folder (see JXBundleImagePath); absent
// when missing or broken.
QImage JXBundleImage(const QString& name);

// The image's size in points.
JXSize JXImagePointSize(const QImage& image);

// A copy of `image` of the same size and density, filled with `color`
// wherever the image is opaque: the image's alpha is the mask (a partly
// transparent pixel gives the colour at that much coverage).
QImage JXTintedImage(const QImage& image, const QColor& color);

// The drop shadow of `image`: an image of the same pixel size and density
// whose alpha is the image's alpha blurred by `blurRadius` points (a
// Gaussian of standard deviation blurRadius / 2) times the colour's alpha,
// in `color`. Drawn offset under the image, it is the image's shadow; a blur
// that reaches the edges is cut there, so draw the content with room around.
QImage JXShadowImage(const QImage& image, double blurRadius, const QColor& color);
