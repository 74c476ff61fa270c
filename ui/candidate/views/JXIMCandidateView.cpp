/*
 * Draws and lays out an input-method candidate window as a Qt widget, in a white or black built-in
 * look or in an installed skin read from a skn control tree. controlWithSkin clears the images and
 * text, picks the look through loadDefaultSkin or loadSkin, then sets the fonts. loadSkin first
 * adds up the header sizes of every image it will draw against a pixel budget through SkinImages,
 * then decodes each stream once and slices the background into nine parts. setCandidates and then
 * setComposeString compute the labels, frames and window size that the draw methods read. Drawing
 * stores the page-button rectangles that mouseDown tests, and all geometry has its origin at the
 * bottom left.
 */
#include "JXIMCandidateView.h"

#include "platform/JXFolders.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/limits/JXSafeName.h"
#include "platform/limits/JXSkinGeometryLimits.h"
#include "platform/limits/JXSkinPackageLimits.h"
#include "ui/skn/skn_api.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

// Skin colour components are fractions 0 to 1; `alpha` defaults to opaque.
QColor colorOf(const JXIMCandidateView::Colour& c, double alpha = 1.0) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

// Scales 0–255 byte components to fractions, so 255 gives 1.0 and 0 gives 0.0.
JXIMCandidateView::Colour fromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// A skin record's colour: red from byte 0, green from 1, blue from 2.
JXIMCandidateView::Colour fromSkin(const SKN_COLOR& c) { return fromBytes(c[0], c[1], c[2]); }

// Every text size in this view comes from the shared measurer, so layout and drawing agree on
// widths.
JXSize measure(const QString& text, const QFont& font) { return JXTextMeasurer::shared().sizeOfString(text, font); }

// What the last skin load decoded, for tests.
JXIMCandidateView::SkinDecodes g_lastSkinDecodes;

// The images of one skin being loaded. Every stream the tree names is
// decoded at most once, and each control that names it gets the same
// pixels (QImage is implicitly shared). Before anything is decoded, the
// pixels that the headers of the distinct streams claim are added up
// against the skin's budget.
class SkinImages {
 public:
  // Notes a stream the skin will draw.
  void want(const SKN_IMAGE_BUFFER& buffer) {
    // A stream without bytes is never noted, so image() later returns an absent image for it.
    if (buffer.data == nullptr || buffer.size <= 0) return;
    // try_emplace keeps the first entry for a name: a later buffer with the same name is neither
    // re-read nor counted twice in the budget.
    const auto [it, added] = m_claimed.try_emplace(key(buffer), QSize());
    // An unreadable header leaves an invalid QSize, which withinBudget skips and image() refuses.
    if (added) it->second = JXImageSizeFromData(buffer.data, buffer.size);
  }
  // Whether the noted streams together stay within the budget. A header
  // that does not read counts nothing: that image will be absent.
  bool withinBudget() const {
    // The sum is 64-bit because one large header's width times height can already pass the int
    // range.
    int64_t pixels = 0;
    for (const auto& [name, size] : m_claimed) {
      if (size.isValid()) pixels += int64_t(size.width()) * size.height();
      // Stops at the first stream that carries the total past the budget, without reading the
      // rest.
      if (pixels > jxlimits::kMaxSkinImagePixels) return false;
    }
    return true;
  }
  // The decoded image of a noted stream; absent when it does not decode, or
  // decodes to another size than its header gave.
  QImage image(const SKN_IMAGE_BUFFER& buffer) {
    if (buffer.data == nullptr || buffer.size <= 0) return {};
    const std::string name = key(buffer);
    const auto claimed = m_claimed.find(name);
    // Only streams noted through want() can decode, so the walk in forEachDrawnImage must reach
    // every image loadSkin asks for.
    if (claimed == m_claimed.end() || !claimed->second.isValid()) return {};
    // A second control naming the same stream gets the cached image, absent or not, without
    // another decode.
    if (const auto done = m_decoded.find(name); done != m_decoded.end()) return done->second;
    QImage image = JXImageFromData(buffer.data, buffer.size);
    // A stream whose decoded size differs from its header could slip past the budget, so it is
    // dropped and cached as absent.
    if (image.size() != claimed->second) image = QImage();
    // The counters grow once per distinct stream that is decoded, including one dropped for a size
    // mismatch.
    ++g_lastSkinDecodes.images;
    g_lastSkinDecodes.pixels += int64_t(image.width()) * image.height();
    m_decoded.emplace(name, image);
    return image;
  }

 private:
  // Images are read by stream name: one name, one stream's bytes.
  static std::string key(const SKN_IMAGE_BUFFER& buffer) { return buffer.name != nullptr ? buffer.name : ""; }

  // Header size per stream name, filled by want().
  std::map<std::string, QSize> m_claimed;
  // Decoded image per stream name, filled lazily by image().
  std::map<std::string, QImage> m_decoded;
};

// The image of each control that loadSkin draws: the dialog's background,
// every image box's and picture frame's image and the page buttons' strips.
template <typename F>
void forEachDrawnImage(const SKN_CONTROL& tree, const SKN_DIALOG_CTRL_PROPE& dialog, F&& f) {
  // Walks the same controls and kinds that loadSkin decodes (button kinds 0 and 1 only), so the
  // budget covers exactly what is drawn.
  f(dialog.image);
  // childCount comes from the file, so it is held to the children array's length and never below
  // zero.
  const int children = std::clamp(tree.childCount, 0, int(std::size(tree.children)));
  for (int i = 0; i < children; ++i) {
    const SKN_CONTROL* child = tree.children[i];
    if (child == nullptr || child->prope == nullptr) continue;
    if (child->type == SKN_CTRL_IMAGEBOX || child->type == SKN_CTRL_PICFRAME) {
      f(child->prope->image);
    } else if (child->type == SKN_CTRL_BUTTON) {
      // The cast checks that the properties really are a button's before `buttonKind` is read; any
      // other property type is skipped.
      const auto* button = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(child->prope);
      if (button != nullptr && (button->buttonKind == 0 || button->buttonKind == 1)) f(button->image);
    }
  }
}

// The part (x, y, w, h) of `image` in pixels from its top left; absent when
// the image is or the rectangle is empty.
QImage cut(const QImage& image, int x, int y, int w, int h) {
  // A zero or negative width or height gives an absent part rather than an empty copy, and the
  // draw code skips absent parts.
  if (image.isNull() || w <= 0 || h <= 0) return {};
  return image.copy(x, y, w, h);
}

// Index of the nine background parts.
enum { TL, TM, TR, ML, MM, MR, BL, BM, BR };

}  // namespace

// initResource sets the starting state, which is the white look in the single-line layout with no
// images.
JXIMCandidateView::JXIMCandidateView(QWidget* parent) : QWidget(parent) { initResource(); }

JXIMCandidateView::~JXIMCandidateView() { releaseResource(); }

// The id becomes part of a file path, so it is checked before it is joined to the folder.
QString JXIMCandidateView::installedSkinPath(const QString& skinID) {
  // Only an id the installer takes names a file of the skin folder.
  if (!JXIsSafeName(skinID.toStdString(), JXNameKind::SkinId)) return {};
  return JXFolders::userData() + QStringLiteral("/Skin/") + skinID + QStringLiteral(".skn");
}

// Resets the layout and the look to the white single-line defaults and drops every image, text and
// candidate.
void JXIMCandidateView::initResource() {
  m_cloudStatus = 0;
  m_width = m_height = m_minFrameWidth = m_minFrameHeight = 0;
  m_singleUIMode = m_isCandValid = true;
  m_skinType = kWhiteLook;
  m_normalImageCount = 0;
  m_imageRef = m_imageSplit = QImage();
  m_imageBack.fill(QImage());
  m_imagePageUp = m_imagePageDown = m_imagePageUpDisabled = m_imagePageDownDisabled = QImage();
  m_imageNormals.fill(QImage());
  m_composeString.clear();
  m_candidates.clear();
  m_candidateFrames.clear();
}

// Drops the images, text and fonts; the font-cache flag is cleared so notifyFont rebuilds from the
// next composition font.
void JXIMCandidateView::releaseResource() {
  m_imageRef = m_imageSplit = QImage();
  m_imageBack.fill(QImage());
  m_imagePageUp = m_imagePageDown = m_imagePageUpDisabled = m_imagePageDownDisabled = QImage();
  m_imageNormals.fill(QImage());
  m_compFont = m_candFont = m_notifyFont = QFont();
  m_hasNotifyFont = false;
  m_composeString.clear();
  m_candidates.clear();
  m_candidateFrames.clear();
}

void JXIMCandidateView::controlWithSkin(const QString& skinID, bool singleUIMode, const QFont& font) {
  // Release then init, so nothing from a previous skin's images or layout survives into the new
  // one.
  releaseResource();
  initResource();
  if (skinID.isNull() || skinID == QLatin1String(kWhiteSkinID)) {
    loadDefaultSkin(kWhiteLook, singleUIMode);
  } else if (skinID == QLatin1String(kBlackSkinID)) {
    loadDefaultSkin(kBlackLook, singleUIMode);
  } else {
    const QString path = installedSkinPath(skinID);
    // A rejected id and a missing file both fall back to the white look.
    if (!path.isEmpty() && QFileInfo::exists(path))
      loadSkin(path);
    else
      loadDefaultSkin(kWhiteLook, singleUIMode);
  }
  // Fonts are set last because neither loader sets them.
  setCandidateFonts(font);
}

// For example a 16-point font gives a 14-point composition font; the notice font is rebuilt from
// it on next use.
void JXIMCandidateView::setCandidateFonts(const QFont& font) {
  m_candFont = font;
  m_compFont = JXFontWithSize(font, JXFontSize(font) - 2);
  m_hasNotifyFont = false;
}

void JXIMCandidateView::loadDefaultSkin(int look, bool singleUIMode) {
  // Any look other than black becomes white.
  m_skinType = look == kBlackLook ? kBlackLook : kWhiteLook;
  m_singleUIMode = singleUIMode;
  // Order is top, bottom, left, right; the single-line layout has a thin top and a deep bottom,
  // and the two-line layout has more room below.
  m_textOutMargin = singleUIMode ? Margins{8, 19.5, 17, 4} : Margins{4, 18.5, 17, 9};
  m_dividerLine = Margins{4, 4, 13, 13};
  m_windowOffset = {0, 0};
  // The built-in looks place no skin images, so the positions are zeroed.
  m_pageUpPosition = m_pageDownPosition = Position{};
  if (m_skinType == kWhiteLook) {
    m_cursorColor = fromBytes(56, 117, 215);
    m_composeColor = fromBytes(0, 0, 0);
    m_normalCandColor = fromBytes(0, 0, 0);
    m_hotCandColor = fromBytes(0, 85, 226);
    m_defaultSkinColor = fromBytes(245, 245, 245);
    m_defaultSkinDividerLineColor = fromBytes(194, 194, 194);
    m_defaultSkinPageBtnColor = fromBytes(0, 0, 0);
  } else {
    m_cursorColor = fromBytes(43, 152, 255);
    m_composeColor = fromBytes(255, 255, 255);
    m_normalCandColor = fromBytes(198, 198, 198);
    m_hotCandColor = fromBytes(255, 255, 255);
    m_defaultSkinColor = fromBytes(68, 68, 68);
    m_defaultSkinDividerLineColor = fromBytes(225, 225, 225);
    m_defaultSkinPageBtnColor = fromBytes(225, 225, 225);
  }
}

void JXIMCandidateView::loadSkin(const QString& path) {
  // An installed skin always uses the two-line layout.
  m_skinType = kInstalledSkin;
  // A skin that fails to load stays in this mode, so drawRect draws the skin path with whatever
  // images are present.
  m_singleUIMode = false;
  m_pageUpPosition = m_pageDownPosition = Position{};
  // Reset first, so a skin refused at any step reports zero decodes.
  g_lastSkinDecodes = SkinDecodes{};

  // The tree holds every image's raw bytes; it is released when loading
  // ends, as the view keeps decoded copies only.
  SKN_CONTROL* read = nullptr;
  // The path is passed in the platform's file-name encoding.
  if (!SKN_ExtractFromSknFile(QFile::encodeName(path).constData(), &read, nullptr)) return;
  const SknControlPtr tree(read);
  // Only a dialog at the root with properties is a usable skin; any other file leaves the view
  // without images.
  if (tree == nullptr || tree->prope == nullptr || tree->type != SKN_CTRL_DIALOG) return;
  const auto* dialog = dynamic_cast<const SKN_DIALOG_CTRL_PROPE*>(tree->prope);
  if (dialog == nullptr) return;
  // The decoded pixels are counted from the image headers first: a skin
  // past its budget is refused before anything is decoded or applied.
  SkinImages images;
  // The first walk only notes streams; nothing is decoded until the budget check passes.
  forEachDrawnImage(*tree, *dialog, [&](const SKN_IMAGE_BUFFER& buffer) { images.want(buffer); });
  if (!images.withinBudget()) return;
  // Every later image request goes through the shared cache.
  const auto decode = [&](const SKN_IMAGE_BUFFER& buffer) { return images.image(buffer); };

  // Geometry from the skin is held to sane ranges before any arithmetic:
  // margins and divider insets 0 to 1024, the offset within 1024 each way.
  using namespace jxlimits;
  m_textOutMargin = Margins{double(ClampMargin(dialog->textMarginTop)), double(ClampMargin(dialog->textMarginBottom)),
                            double(ClampMargin(dialog->textMarginLeft)), double(ClampMargin(dialog->textMarginRight))};
  m_dividerLine = Margins{double(ClampMargin(dialog->dividerTop)), double(ClampMargin(dialog->dividerBottom)),
                          double(ClampMargin(dialog->dividerLeft)), double(ClampMargin(dialog->dividerRight))};
  m_stretchMode = dialog->stretchMode;
  m_windowOffset = {double(ClampOffset(dialog->compOffsetX)), double(ClampOffset(dialog->compOffsetY))};

  // The nine parts, in the image's pixels from its top left. The insets are
  // held inside the image (each pair no wider than it), so the parts never
  // reach outside it and together are never larger than it.
  m_imageRef = decode(dialog->image);
  const int W = m_imageRef.width(), H = m_imageRef.height();
  // Clamped in 64 bits, so a negative inset becomes 0 and a huge one the image's width or height.
  // For example, with W 100, left 70 and right 50, L is 70 and R is held to 30.
  const int L = int(std::clamp<int64_t>(dialog->stretchLeft, 0, W));
  const int R = int(std::clamp<int64_t>(dialog->stretchRight, 0, W - L));
  const int T = int(std::clamp<int64_t>(dialog->stretchTop, 0, H));
  const int B = int(std::clamp<int64_t>(dialog->stretchBottom, 0, H - T));
  m_backGroundMargin = Margins{double(T), double(B), double(L), double(R)};
  // A corner exists only when both of its insets are non-zero; in the example above the middle
  // column is 0 wide, so cut leaves MM absent.
  if (L > 0 && T > 0) m_imageBack[TL] = cut(m_imageRef, 0, 0, L, T);
  if (R > 0 && T > 0) m_imageBack[TR] = cut(m_imageRef, W - R, 0, R, T);
  if (L > 0 && B > 0) m_imageBack[BL] = cut(m_imageRef, 0, H - B, L, B);
  if (R > 0 && B > 0) m_imageBack[BR] = cut(m_imageRef, W - R, H - B, R, B);
  if (T > 0) m_imageBack[TM] = cut(m_imageRef, L, 0, W - L - R, T);
  if (B > 0) m_imageBack[BM] = cut(m_imageRef, L, H - B, W - L - R, B);
  if (L > 0) m_imageBack[ML] = cut(m_imageRef, 0, T, L, H - T - B);
  if (R > 0) m_imageBack[MR] = cut(m_imageRef, W - R, T, R, H - T - B);
  // The middle part is always attempted; it is absent when the insets use up the whole image or
  // the image is absent.
  m_imageBack[MM] = cut(m_imageRef, L, T, W - L - R, H - T - B);

  m_cursorColor = fromSkin(dialog->cursorColor);
  // The composition text uses the composition font's primary colour, and the candidates use the
  // candidate font's primary colour for normal and its secondary colour for highlighted.
  m_composeColor = fromSkin(dialog->compFont.primaryColor);
  m_normalCandColor = fromSkin(dialog->candFont.primaryColor);
  m_hotCandColor = fromSkin(dialog->candFont.secondaryColor);

  const int children = std::clamp(tree->childCount, 0, int(std::size(tree->children)));
  for (int i = 0; i < children; ++i) {
    const SKN_CONTROL* child = tree->children[i];
    if (child == nullptr || child->prope == nullptr) continue;
    switch (child->type) {
      case SKN_CTRL_IMAGEBOX: {
        const auto* box = dynamic_cast<const SKN_IMAGEBOX_CTRL_PROPE*>(child->prope);
        if (box == nullptr) break;
        QImage image = decode(box->image);
        // Kind 0 is the divider strip; any other kind is a free-placed image, and the last kind-0
        // box wins.
        if (box->imageKind == 0) {
          m_imageSplit = image;
        } else if (m_normalImageCount < int(m_imageNormals.size())) {
          m_imageNormalPositions[size_t(m_normalImageCount)] =
              Position{box->align, double(ClampOffset(box->x)), double(ClampOffset(box->y)), double(image.width()),
                       double(image.height())};
          // Only image boxes make the window grow to fit them; picture frames do not.
          m_minFrameWidth = std::max(m_minFrameWidth, image.width());
          m_minFrameHeight = std::max(m_minFrameHeight, image.height());
          m_imageNormals[size_t(m_normalImageCount++)] = image;
        }
        break;
      }
      case SKN_CTRL_PICFRAME: {
        const auto* frame = dynamic_cast<const SKN_PICFRAME_CTRL_PROPE*>(child->prope);
        // The slot check comes before decoding, so a frame beyond ten never decodes.
        if (frame == nullptr || m_normalImageCount >= int(m_imageNormals.size())) break;
        QImage image = decode(frame->image);
        m_imageNormalPositions[size_t(m_normalImageCount)] =
            Position{frame->align, double(ClampOffset(frame->x)), double(ClampOffset(frame->y)), double(image.width()),
                     double(image.height())};
        m_imageNormals[size_t(m_normalImageCount++)] = image;
        break;
      }
      case SKN_CTRL_BUTTON: {
        const auto* button = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(child->prope);
        if (button == nullptr || (button->buttonKind != 0 && button->buttonKind != 1)) break;
        // A strip of four equal states: normal, hover, pressed, disabled.
        const QImage strip = decode(button->image);
        // Integer quarters: a 103-pixel strip gives 25-pixel states, the disabled one cut from x
        // 77. An absent strip gives absent images and a zero-sized position.
        const int w = strip.width(), h = strip.height();
        const Position position{button->align, double(ClampOffset(button->x)), double(ClampOffset(button->y)),
                                double(w / 4), double(h)};
        if (button->buttonKind == 0) {
          m_imagePageUp = cut(strip, 0, 0, w / 4, h);
          m_imagePageUpDisabled = cut(strip, 3 * w / 4, 0, w / 4, h);
          m_pageUpPosition = position;
        } else {
          m_imagePageDown = cut(strip, 0, 0, w / 4, h);
          m_imagePageDownDisabled = cut(strip, 3 * w / 4, 0, w / 4, h);
          m_pageDownPosition = position;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Returns the counters of the most recent loadSkin, whichever view ran it.
JXIMCandidateView::SkinDecodes JXIMCandidateView::lastSkinDecodesForTesting() { return g_lastSkinDecodes; }

void JXIMCandidateView::setCandidates(const QStringList& candidates, bool isValid, int cloudStatus) {
  m_isCandValid = isValid;
  m_cloudStatus = cloudStatus;
  m_candidates.clear();
  m_candidateFrames.clear();

  // Status 1, 3 and 4 replace the second candidate's text by a mark, while status 2 keeps the text
  // and adds a mark after it.
  const bool placeholder = cloudStatus == 1 || cloudStatus == 3 || cloudStatus == 4;
  // `running` is truncated to whole points at each step while `x` is not. With left 17 and a
  // 30.4-wide label, running becomes 56 and x 56.4.
  double running = std::trunc(m_textOutMargin.left);
  double x = m_textOutMargin.left;
  // The height of "v" stands in when there are no candidates, so an empty row still has a height.
  double h = measure(QStringLiteral("v"), m_candFont).height;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    const QString& text = candidates[i];
    // Valid candidates are numbered from 1, as "1.text".
    QString label = isValid ? QStringLiteral("%1.%2").arg(i + 1).arg(text) : text;
    if (i == 1 && placeholder)
      label = QStringLiteral("2.     ");  // room for the cloud mark
    else if (i == 1 && cloudStatus == 2)
      label = QStringLiteral("2.%1   ").arg(text);  // room for the mark after the text
    JXSize size = measure(label, m_candFont);
    h = size.height;
    double w = size.width;
    // Keeps the placeholder wide enough for the mark drawCandidateArea puts after "2.", which is
    // 4/3 of the line height wide.
    if (i == 1 && placeholder) w = std::max(w, measure(QStringLiteral("2."), m_candFont).width + 4.0 / 3.0 * h);
    m_candidates.append(label);
    // Every candidate sits on the same baseline row, the text margin's bottom above the window's
    // bottom edge.
    m_candidateFrames.append(JXRect{x, m_textOutMargin.bottom, w, h});
    // Each candidate is followed by a 9-point gap.
    running = std::trunc(running + w + 9);
    x += w + 9;
  }

  // The window's size is held to the largest a candidate window may have,
  // whatever the fonts and the candidates.
  const double d = m_textOutMargin.top + m_textOutMargin.bottom;
  if (m_singleUIMode) {
    // Single line: with h 20 and margins 8 and 19.5, the height is trunc(47.5), which is 47.
    m_height = jxlimits::ClampWindowSide(std::trunc(h + d));
    // m_height / 3 is integer division, so 47 adds 15 of room for the stacked page arrows, then
    // the right margin and 8 more.
    m_width = jxlimits::ClampWindowSide(std::trunc(running + m_height / 3 + m_textOutMargin.right + 8));
  } else {
    // Two lines: room for the candidate row, the composition line of the same height and the
    // divider's insets.
    m_height = jxlimits::ClampWindowSide(std::trunc(2 * h + d + m_dividerLine.top + m_dividerLine.bottom));
    m_width = jxlimits::ClampWindowSide(std::trunc(running + m_textOutMargin.right));
  }
  // The window never shrinks below the largest skin image box.
  m_width = std::max(m_width, m_minFrameWidth);
  m_height = std::max(m_height, m_minFrameHeight);
}

QFont JXIMCandidateView::notifyFont() {
  // Cached until the fonts change. A 14-point composition font gives 10, 20 gives 15, and 60 gives
  // 24.
  if (!m_hasNotifyFont) {
    const double size = JXFontSize(m_compFont);
    m_notifyFont = JXFontWithSize(m_compFont, size <= 15 ? 10 : size <= 48 ? 15 : 24);
    m_hasNotifyFont = true;
  }
  return m_notifyFont;
}

void JXIMCandidateView::setComposeString(const QString& text, quint32 cursorPos) {
  m_composeString = text;
  const JXSize size = measure(text, m_compFont);
  // The composition line hangs from the top margin of the current height, so setCandidates must
  // run first.
  const double y = m_height - m_textOutMargin.top - size.height;
  m_composeFrame = JXRect{m_textOutMargin.left, y, size.width + 1, size.height};

  // A cursor past the end is placed after the last character.
  const qsizetype at = std::min<qsizetype>(cursorPos, text.size());
  const double before = measure(text.left(at), m_compFont).width;
  const double after = measure(text.mid(at), m_compFont).width;
  // The cursor is a 1-point bar at the width of the text before it.
  m_cursorPos = JXRect{m_textOutMargin.left + before, y, 1, size.height};

  // m_height / 2 is integer division; the extra 60 points leave room right of the text for the
  // page arrows.
  double needed = std::trunc(double(m_height / 2) + m_textOutMargin.left + before + after + m_textOutMargin.right + 60);
  if (!m_notifyMessage.isEmpty()) needed += measure(m_notifyMessage, notifyFont()).width + 20;
  // Only the two-line layout grows, and only wider; the single-line width comes from the
  // candidates alone.
  if (!m_singleUIMode && m_width < needed) m_width = jxlimits::ClampWindowSide(needed);
}

void JXIMCandidateView::setNotifyMessage(const QString& message) { m_notifyMessage = message; }

void JXIMCandidateView::setPageUpEnabled(bool pageUp, bool pageDown) {
  // Each flag chooses the enabled or disabled button image of a skin, or the arrow's opacity (0.7
  // or 0.3) in the built-in looks.
  m_pageUpEnabled = pageUp;
  m_pageDownEnabled = pageDown;
}

JXRect JXIMCandidateView::calculateRectWithAlign(int align, int x, int y, int h, int w) const {
  // 64-bit, so no inputs overflow.
  const int64_t V = m_width, U = m_height, X = x, Y = y, H = h, W = w;
  // For example, align 4 in a 200 × 60 view with a 20 × 10 rectangle and zero offsets gives left
  // 100 − 10 = 90 and bottom 30 − 5 = 25.
  int64_t left = 0, bottom = 0;
  switch (align) {
    case 0:
    case 1:
    case 2:
      left = X;
      break;
    case 3:
    case 4:
    case 5:
      left = X + V / 2 - W / 2;
      break;
    case 6:
    case 7:
    case 8:
      // Right anchors count x inward from the right edge.
      left = V - X - W;
      break;
    default:
      return JXRect{0, 0, double(w), double(h)};
  }
  // The remainder picks the row: 0 is top, 1 middle and 2 bottom. Top subtracts from the height
  // because y grows upward.
  switch (align % 3) {
    case 0:
      bottom = U - Y - H;
      break;
    case 1:
      bottom = U / 2 - Y - H / 2;
      break;
    default:
      bottom = Y;
      break;
  }
  return JXRect{double(left), double(bottom), double(w), double(h)};
}

JXTextAttributes JXIMCandidateView::getFont(const QFont* font, double red, double green, double blue, double alpha) {
  JXTextAttributes attributes;
  if (font != nullptr) attributes.font = *font;
  attributes.color = QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
  return attributes;
}

// Tints the cloud marks in the candidate text colour.
QImage JXIMCandidateView::newImageWithRes(const QImage& image, const QColor& color) {
  return JXTintedImage(image, color);
}

void JXIMCandidateView::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The canvas is given the widget's height so it can draw in the views' bottom-left coordinates.
  JXCanvas canvas(painter, double(QWidget::height()));
  drawRect(canvas);
}

void JXIMCandidateView::drawRect(JXCanvas& canvas) {
  if (m_skinType == kInstalledSkin)
    drawCustomSkin(canvas);
  else
    drawDefaultSkin(canvas);
}

void JXIMCandidateView::drawCursorAndComposition(JXCanvas& canvas) {
  // The bar is always 1 point wide, at the cursor's place from setComposeString.
  canvas.fillRect(JXRect{m_cursorPos.x, m_cursorPos.y, 1, m_cursorPos.height}, colorOf(m_cursorColor));
  canvas.drawText(m_composeString, m_composeFrame.origin(), JXTextAttributes{m_compFont, colorOf(m_composeColor)});
}

void JXIMCandidateView::drawCustomSkin(JXCanvas& canvas) {
  const double W = m_width, H = m_height;
  const double L = m_backGroundMargin.left, T = m_backGroundMargin.top, R = m_backGroundMargin.right,
               B = m_backGroundMargin.bottom;
  auto draw = [&](const QImage& image, const JXRect& target) {
    if (!image.isNull()) canvas.drawImage(image, target);
  };
  // With y upward, the top row sits at H − T and the bottom row at 0.
  draw(m_imageBack[TL], {0, H - T, L, T});
  draw(m_imageBack[TR], {W - R, H - T, R, T});
  draw(m_imageBack[BL], {0, 0, L, B});
  draw(m_imageBack[BR], {W - R, 0, R, B});
  draw(m_imageBack[TM], {L, H - T, W - L - R, T});
  draw(m_imageBack[BM], {L, 0, W - L - R, B});
  draw(m_imageBack[ML], {0, B, L, H - T - B});
  draw(m_imageBack[MR], {W - R, B, R, H - T - B});
  const QImage& middle = m_imageBack[MM];
  // Mode 0 stretches the middle part over the whole centre; any other mode tiles it.
  if (m_stretchMode == 0) {
    draw(middle, {L, B, W - L - R, H - T - B});
  } else if (!middle.isNull()) {
    // Tiles of the middle's own width, the last one squeezed into the rest.
    const double tw = middle.width();
    double x = L;
    // With 100 points between the side columns and tw 30, tiles start at 0, 30 and 60 and a last
    // one 10 wide at 90; a remainder of exactly tw is drawn as the last full tile.
    while (x + tw < W - R) {
      draw(middle, {x, B, tw, H - T - B});
      x += tw;
    }
    if (x < W - R) draw(middle, {x, B, W - R - x, H - T - B});
  }

  if (!m_imageSplit.isNull()) {
    const double splitHeight = m_imageSplit.height();
    // The strip is centred on the line the divider inset gives below the composition line.
    draw(m_imageSplit, {m_dividerLine.left, m_composeFrame.y - m_dividerLine.top - std::trunc(splitHeight / 2),
                        W - m_dividerLine.left - m_dividerLine.right, splitHeight});
  }
  auto placed = [&](const Position& p) {
    return calculateRectWithAlign(p.align, int(p.x), int(p.y), int(p.height), int(p.width));
  };
  for (int i = 0; i < m_normalImageCount; ++i)
    draw(m_imageNormals[size_t(i)], placed(m_imageNormalPositions[size_t(i)]));
  // The rectangles are stored while drawing, so mouseDown tests what was last drawn.
  m_pageUpBtnRect = placed(m_pageUpPosition);
  draw(m_pageUpEnabled ? m_imagePageUp : m_imagePageUpDisabled, m_pageUpBtnRect);
  m_pageDownBtnRect = placed(m_pageDownPosition);
  draw(m_pageDownEnabled ? m_imagePageDown : m_imagePageDownDisabled, m_pageDownBtnRect);

  // The text goes on top of the skin images.
  drawCursorAndComposition(canvas);
  drawCandidateArea(canvas);
  drawNotice(canvas);
}

void JXIMCandidateView::drawDefaultSkin(JXCanvas& canvas) {
  const double W = m_width, H = m_height;
  QPainterPath inner;
  inner.addRoundedRect(defaultSkinPanel(W, H), 5, 5);
  QPainterPath outer;
  outer.addRoundedRect(QRectF(0, 0, W, H), 5, 5);
  canvas.save();
  canvas.clipTo(outer);
  // The shadow falls 4 points downward with a 9-point blur; the outer clip keeps it inside the
  // view's rounded bounds.
  canvas.beginShadow({0, -4}, 9, QColor::fromRgbF(0, 0, 0, 0.4f));
  canvas.strokePath(inner, QColor::fromRgbF(0.55f, 0.55f, 0.55f, 0.5f), 1);
  canvas.fillPath(inner, colorOf(m_defaultSkinColor));
  canvas.endShadow();
  // From here everything is clipped to the panel.
  canvas.clipTo(inner);

  const QColor upColor = colorOf(m_defaultSkinPageBtnColor, m_pageUpEnabled ? 0.7 : 0.3);
  const QColor downColor = colorOf(m_defaultSkinPageBtnColor, m_pageDownEnabled ? 0.7 : 0.3);
  if (m_singleUIMode) {
    // The arrows stacked at the right of the row.
    const double m = H / 25 > 2 ? std::trunc(H / 25) : 2;
    // The up arrow points upward in the upper half, and its hit rectangle is the triangle's
    // bounding box.
    m_pageUpBtnRect = {W - H / 3 - 11, H / 2 + 6 + m, H / 6 + 2, H / 6};
    const JXPoint up[] = {
        {W - H / 4 - 10, 2 * H / 3 + 6 + m}, {W - H / 6 - 9, H / 2 + 6 + m}, {W - H / 3 - 11, H / 2 + 6 + m}};
    canvas.fillPolygon(up, upColor);
    m_pageDownBtnRect = {W - H / 3 - 11, H / 3 + 6, H / 6 + 2, H / 6};
    const JXPoint down[] = {{W - H / 4 - 10, H / 3 + 6}, {W - H / 6 - 9, H / 2 + 6}, {W - H / 3 - 11, H / 2 + 6}};
    canvas.fillPolygon(down, downColor);
  } else {
    // The divider, then the arrows side by side at the right of the
    // composition line.
    const double m = H / 25 > 3 ? std::trunc(H / 25) : 3;
    // A 1-point divider under the composition line, inset like the skin's divider strip.
    canvas.fillRect(
        {m_dividerLine.left, m_composeFrame.y - m_dividerLine.top, W - m_dividerLine.left - m_dividerLine.right, 1},
        colorOf(m_defaultSkinDividerLineColor));
    m_pageUpBtnRect = {W - H / 3 - 13 - m, 4 * H / 5 - H / 12, H / 6 - 2, H / 6};
    const JXPoint up[] = {{W - H / 3 - 13 - m, 4 * H / 5},
                          {W - H / 6 - 15 - m, 4 * H / 5 + H / 12},
                          {W - H / 6 - 15 - m, 4 * H / 5 - H / 12}};
    canvas.fillPolygon(up, upColor);
    // The down arrow sits at the window's right end and points right, with the up arrow pointing
    // left beside it.
    m_pageDownBtnRect = {W - H / 6 - 15, 4 * H / 5 - H / 12, H / 6 - 2, H / 6};
    const JXPoint down[] = {
        {W - 17, 4 * H / 5}, {W - H / 6 - 15, 4 * H / 5 + H / 12}, {W - H / 6 - 15, 4 * H / 5 - H / 12}};
    canvas.fillPolygon(down, downColor);
    drawCursorAndComposition(canvas);
  }
  drawCandidateArea(canvas);
  // The single-line layout has no composition line, so it neither draws the text nor shows a
  // notice.
  if (!m_singleUIMode) drawNotice(canvas);
  canvas.restore();
}

void JXIMCandidateView::drawCandidateArea(JXCanvas& canvas) {
  // The number is drawn at 3/4 of the candidate font's size.
  const QFont smallFont = JXFontWithSize(m_candFont, JXFontSize(m_candFont) * 3 / 4);
  const JXTextAttributes normal{m_candFont, colorOf(m_normalCandColor)};
  const JXTextAttributes smallNormal{smallFont, colorOf(m_normalCandColor)};
  const JXTextAttributes hot{m_candFont, colorOf(m_hotCandColor)};
  const JXTextAttributes smallHot{smallFont, colorOf(m_hotCandColor)};
  for (qsizetype i = 0; i < m_candidates.size() && i < m_candidateFrames.size(); ++i) {
    const QString& label = m_candidates[i];
    const JXRect& f = m_candidateFrames[i];
    // The highlighted index may be outside the row; then no candidate is drawn as hot.
    const bool isHot = i == m_hotItemId;
    if (m_isCandValid) {
      // The number and its point small, centred on the line; then the text.
      const QString number = label.left(2);
      const JXSize small = measure(number, smallFont);
      canvas.drawText(number, {f.x, f.y + (f.height - small.height) / 2}, isHot ? smallHot : smallNormal);
      canvas.drawText(label.mid(2), {f.x + small.width, f.y}, isHot ? hot : normal);
    } else {
      // Unnumbered texts are all drawn in the highlighted colour.
      canvas.drawText(label, f.origin(), hot);
    }
    // Only the second candidate carries the mark, and only for status 1 to 4.
    if (i != 1 || m_cloudStatus < 1 || m_cloudStatus > 4) continue;

    // Status 2 and 3 show the received mark and 1 and 4 the requesting one; 4 draws it faint at
    // 0.3.
    const bool received = m_cloudStatus == 2 || m_cloudStatus == 3;
    const QImage mark =
        JXBundleImage(received ? QStringLiteral("cloudReceived.png") : QStringLiteral("cloudRequesting.png"));
    const QImage tinted = newImageWithRes(
        mark, colorOf(m_hotItemId == 1 ? m_hotCandColor : m_normalCandColor, m_cloudStatus == 4 ? 0.3 : 0.8));
    // A missing bundle image draws no mark.
    if (tinted.isNull()) continue;
    const double numberWidth = measure(QStringLiteral("2."), m_candFont).width;
    if (m_cloudStatus == 2) {
      const double spaces = measure(QStringLiteral("   "), m_candFont).width;
      // After the text, into the three trailing spaces: 4/5 of the line height wide and 3/5 high,
      // raised by 2/5.
      canvas.drawImage(tinted,
                       {f.x + f.width - spaces - 3, f.y + 2 * f.height / 5, 4 * f.height / 5, 3 * f.height / 5});
    } else {
      // Over the placeholder right after "2.", the same 4/3 × line height that setCandidates
      // reserved.
      canvas.drawImage(tinted, {f.x + numberWidth, f.y, 4 * f.height / 3, f.height});
    }
  }
}

void JXIMCandidateView::drawNotice(JXCanvas& canvas) {
  if (m_notifyMessage.isEmpty()) return;
  const QFont font = notifyFont();
  const JXSize size = measure(m_notifyMessage, font);
  // Centred between the composition text's end and the window's right margin, then 2 points right.
  const double x =
      (m_width + m_textOutMargin.left + m_composeFrame.width - m_textOutMargin.right - size.width) * 0.5 + 2;
  // Vertically centred on the composition line.
  const double y = m_composeFrame.height * 0.5 + m_composeFrame.y - size.height * 0.5;
  canvas.drawText(m_notifyMessage, {x, y}, JXTextAttributes{font, colorOf(m_normalCandColor, 0.5)});
  // A notice is shown once.
  m_notifyMessage.clear();
}

bool JXIMCandidateView::mouseDown(JXPoint location) {
  // Page buttons win over a candidate frame that overlaps them. Before the first paint the button
  // rectangles are whatever they were initialised to.
  if (m_pageUpBtnRect.contains(location)) {
    if (m_jxCandiDelegate != nullptr) m_jxCandiDelegate->PageUpClk(&m_pageUpBtnRect);
    return true;
  }
  if (m_pageDownBtnRect.contains(location)) {
    if (m_jxCandiDelegate != nullptr) m_jxCandiDelegate->PageDownClk(&m_pageDownBtnRect);
    return true;
  }
  for (qsizetype i = 0; i < m_candidateFrames.size(); ++i) {
    if (!m_candidateFrames[i].contains(location)) continue;
    // The hit candidate becomes the highlighted one before the delegate is told.
    m_hotItemId = int(i);
    // The delegate gets a pointer to this local copy, which is valid only during the call.
    const JXRect frame = m_candidateFrames[i];
    if (m_jxCandiDelegate != nullptr) m_jxCandiDelegate->CandClk(&frame);
    return true;
  }
  // A miss leaves the highlight unchanged.
  return false;
}

void JXIMCandidateView::mousePressEvent(QMouseEvent* event) {
  // The press is converted into the views' coordinates with the widget's height before hit
  // testing, and it is accepted even when nothing was hit.
  mouseDown(JXFromQt(event->position(), double(QWidget::height())));
  event->accept();
}
