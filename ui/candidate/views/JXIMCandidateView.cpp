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

QColor colorOf(const JXIMCandidateView::Colour& c, double alpha = 1.0) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

JXIMCandidateView::Colour fromBytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// A skin record's colour: red from byte 0, green from 1, blue from 2.
JXIMCandidateView::Colour fromSkin(const SKN_COLOR& c) { return fromBytes(c[0], c[1], c[2]); }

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
    if (buffer.data == nullptr || buffer.size <= 0) return;
    const auto [it, added] = claimed_.try_emplace(key(buffer), QSize());
    if (added) it->second = JXImageSizeFromData(buffer.data, buffer.size);
  }
  // Whether the noted streams together stay within the budget. A header
  // that does not read counts nothing: that image will be absent.
  bool withinBudget() const {
    int64_t pixels = 0;
    for (const auto& [name, size] : claimed_) {
      if (size.isValid()) pixels += int64_t(size.width()) * size.height();
      if (pixels > jxlimits::kMaxSkinImagePixels) return false;
    }
    return true;
  }
  // The decoded image of a noted stream; absent when it does not decode, or
  // decodes to another size than its header gave.
  QImage image(const SKN_IMAGE_BUFFER& buffer) {
    if (buffer.data == nullptr || buffer.size <= 0) return {};
    const std::string name = key(buffer);
    const auto claimed = claimed_.find(name);
    if (claimed == claimed_.end() || !claimed->second.isValid()) return {};
    if (const auto done = decoded_.find(name); done != decoded_.end()) return done->second;
    QImage image = JXImageFromData(buffer.data, buffer.size);
    if (image.size() != claimed->second) image = QImage();
    ++g_lastSkinDecodes.images;
    g_lastSkinDecodes.pixels += int64_t(image.width()) * image.height();
    decoded_.emplace(name, image);
    return image;
  }

 private:
  // Images are read by stream name: one name, one stream's bytes.
  static std::string key(const SKN_IMAGE_BUFFER& buffer) { return buffer.name != nullptr ? buffer.name : ""; }

  std::map<std::string, QSize> claimed_;
  std::map<std::string, QImage> decoded_;
};

// The image of each control that loadSkin draws: the dialog's background,
// every image box's and picture frame's image and the page buttons' strips.
template <typename F>
void forEachDrawnImage(const SKN_CONTROL& tree, const SKN_DIALOG_CTRL_PROPE& dialog, F&& f) {
  f(dialog.image);
  const int children = std::clamp(tree.childCount, 0, int(std::size(tree.children)));
  for (int i = 0; i < children; ++i) {
    const SKN_CONTROL* child = tree.children[i];
    if (child == nullptr || child->prope == nullptr) continue;
    if (child->type == SKN_CTRL_IMAGEBOX || child->type == SKN_CTRL_PICFRAME) {
      f(child->prope->image);
    } else if (child->type == SKN_CTRL_BUTTON) {
      const auto* button = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(child->prope);
      if (button != nullptr && (button->buttonKind == 0 || button->buttonKind == 1)) f(button->image);
    }
  }
}

// The part (x, y, w, h) of `image` in pixels from its top left; absent when
// the image is or the rectangle is empty.
QImage cut(const QImage& image, int x, int y, int w, int h) {
  if (image.isNull() || w <= 0 || h <= 0) return {};
  return image.copy(x, y, w, h);
}

// Index of the nine background parts.
enum { TL, TM, TR, ML, MM, MR, BL, BM, BR };

}  // namespace

JXIMCandidateView::JXIMCandidateView(QWidget* parent) : QWidget(parent) { initResource(); }

JXIMCandidateView::~JXIMCandidateView() { releaseResource(); }

QString JXIMCandidateView::installedSkinPath(const QString& skinID) {
  // Only an id the installer takes names a file of the skin folder.
  if (!JXIsSafeName(skinID.toStdString(), JXNameKind::SkinId)) return {};
  return JXFolders::userData() + QStringLiteral("/Skin/") + skinID + QStringLiteral(".skn");
}

void JXIMCandidateView::initResource() {
  cloudStatus_ = 0;
  width_ = height_ = minFrameWidth_ = minFrameHeight_ = 0;
  singleUIMode_ = isCandValid_ = true;
  skinType_ = kWhiteLook;
  normalImageCount_ = 0;
  imageRef_ = imageSplit_ = QImage();
  imageBack_.fill(QImage());
  imagePageUp_ = imagePageDown_ = imagePageUpDisabled_ = imagePageDownDisabled_ = QImage();
  imageNormals_.fill(QImage());
  composeString_.clear();
  candidates_.clear();
  candidateFrames_.clear();
}

void JXIMCandidateView::releaseResource() {
  imageRef_ = imageSplit_ = QImage();
  imageBack_.fill(QImage());
  imagePageUp_ = imagePageDown_ = imagePageUpDisabled_ = imagePageDownDisabled_ = QImage();
  imageNormals_.fill(QImage());
  compFont_ = candFont_ = notifyFont_ = QFont();
  hasNotifyFont_ = false;
  composeString_.clear();
  candidates_.clear();
  candidateFrames_.clear();
}

void JXIMCandidateView::controlWithSkin(const QString& skinID, bool singleUIMode, const QFont& font) {
  releaseResource();
  initResource();
  if (skinID.isNull() || skinID == QLatin1String(kWhiteSkinID)) {
    loadDefaultSkin(kWhiteLook, singleUIMode);
  } else if (skinID == QLatin1String(kBlackSkinID)) {
    loadDefaultSkin(kBlackLook, singleUIMode);
  } else {
    const QString path = installedSkinPath(skinID);
    if (!path.isEmpty() && QFileInfo::exists(path))
      loadSkin(path);
    else
      loadDefaultSkin(kWhiteLook, singleUIMode);
  }
  setCandidateFonts(font);
}

void JXIMCandidateView::setCandidateFonts(const QFont& font) {
  candFont_ = font;
  compFont_ = JXFontWithSize(font, JXFontSize(font) - 2);
  hasNotifyFont_ = false;
}

void JXIMCandidateView::loadDefaultSkin(int look, bool singleUIMode) {
  skinType_ = look == kBlackLook ? kBlackLook : kWhiteLook;
  singleUIMode_ = singleUIMode;
  textOutMargin_ = singleUIMode ? Margins{8, 19.5, 17, 4} : Margins{4, 18.5, 17, 9};
  dividerLine_ = Margins{4, 4, 13, 13};
  windowOffset_ = {0, 0};
  pageUpPosition_ = pageDownPosition_ = Position{};
  if (skinType_ == kWhiteLook) {
    cursorColor_ = fromBytes(56, 117, 215);
    composeColor_ = fromBytes(0, 0, 0);
    normalCandColor_ = fromBytes(0, 0, 0);
    hotCandColor_ = fromBytes(0, 85, 226);
    defaultSkinColor_ = fromBytes(245, 245, 245);
    defaultSkinDividerLineColor_ = fromBytes(194, 194, 194);
    defaultSkinPageBtnColor_ = fromBytes(0, 0, 0);
  } else {
    cursorColor_ = fromBytes(43, 152, 255);
    composeColor_ = fromBytes(255, 255, 255);
    normalCandColor_ = fromBytes(198, 198, 198);
    hotCandColor_ = fromBytes(255, 255, 255);
    defaultSkinColor_ = fromBytes(68, 68, 68);
    defaultSkinDividerLineColor_ = fromBytes(225, 225, 225);
    defaultSkinPageBtnColor_ = fromBytes(225, 225, 225);
  }
}

void JXIMCandidateView::loadSkin(const QString& path) {
  // An installed skin always uses the two-line layout.
  skinType_ = kInstalledSkin;
  singleUIMode_ = false;
  pageUpPosition_ = pageDownPosition_ = Position{};
  g_lastSkinDecodes = SkinDecodes{};

  // The tree holds every image's raw bytes; it is released when loading
  // ends, as the view keeps decoded copies only.
  SKN_CONTROL* read = nullptr;
  if (!SKN_ExtractFromSknFile(QFile::encodeName(path).constData(), &read, nullptr)) return;
  const SknControlPtr tree(read);
  if (tree == nullptr || tree->prope == nullptr || tree->type != SKN_CTRL_DIALOG) return;
  const auto* dialog = dynamic_cast<const SKN_DIALOG_CTRL_PROPE*>(tree->prope);
  if (dialog == nullptr) return;
  // The decoded pixels are counted from the image headers first: a skin
  // past its budget is refused before anything is decoded or applied.
  SkinImages images;
  forEachDrawnImage(*tree, *dialog, [&](const SKN_IMAGE_BUFFER& buffer) { images.want(buffer); });
  if (!images.withinBudget()) return;
  const auto decode = [&](const SKN_IMAGE_BUFFER& buffer) { return images.image(buffer); };

  // Geometry from the skin is held to sane ranges before any arithmetic:
  // margins and divider insets 0 to 1024, the offset within 1024 each way.
  using namespace jxlimits;
  textOutMargin_ = Margins{double(ClampMargin(dialog->textMarginTop)), double(ClampMargin(dialog->textMarginBottom)),
                           double(ClampMargin(dialog->textMarginLeft)), double(ClampMargin(dialog->textMarginRight))};
  dividerLine_ = Margins{double(ClampMargin(dialog->dividerTop)), double(ClampMargin(dialog->dividerBottom)),
                         double(ClampMargin(dialog->dividerLeft)), double(ClampMargin(dialog->dividerRight))};
  stretchMode_ = dialog->stretchMode;
  windowOffset_ = {double(ClampOffset(dialog->compOffsetX)), double(ClampOffset(dialog->compOffsetY))};

  // The nine parts, in the image's pixels from its top left. The insets are
  // held inside the image (each pair no wider than it), so the parts never
  // reach outside it and together are never larger than it.
  imageRef_ = decode(dialog->image);
  const int W = imageRef_.width(), H = imageRef_.height();
  const int L = int(std::clamp<int64_t>(dialog->stretchLeft, 0, W));
  const int R = int(std::clamp<int64_t>(dialog->stretchRight, 0, W - L));
  const int T = int(std::clamp<int64_t>(dialog->stretchTop, 0, H));
  const int B = int(std::clamp<int64_t>(dialog->stretchBottom, 0, H - T));
  backGroundMargin_ = Margins{double(T), double(B), double(L), double(R)};
  if (L > 0 && T > 0) imageBack_[TL] = cut(imageRef_, 0, 0, L, T);
  if (R > 0 && T > 0) imageBack_[TR] = cut(imageRef_, W - R, 0, R, T);
  if (L > 0 && B > 0) imageBack_[BL] = cut(imageRef_, 0, H - B, L, B);
  if (R > 0 && B > 0) imageBack_[BR] = cut(imageRef_, W - R, H - B, R, B);
  if (T > 0) imageBack_[TM] = cut(imageRef_, L, 0, W - L - R, T);
  if (B > 0) imageBack_[BM] = cut(imageRef_, L, H - B, W - L - R, B);
  if (L > 0) imageBack_[ML] = cut(imageRef_, 0, T, L, H - T - B);
  if (R > 0) imageBack_[MR] = cut(imageRef_, W - R, T, R, H - T - B);
  imageBack_[MM] = cut(imageRef_, L, T, W - L - R, H - T - B);

  cursorColor_ = fromSkin(dialog->cursorColor);
  composeColor_ = fromSkin(dialog->compFont.primaryColor);
  normalCandColor_ = fromSkin(dialog->candFont.primaryColor);
  hotCandColor_ = fromSkin(dialog->candFont.secondaryColor);

  const int children = std::clamp(tree->childCount, 0, int(std::size(tree->children)));
  for (int i = 0; i < children; ++i) {
    const SKN_CONTROL* child = tree->children[i];
    if (child == nullptr || child->prope == nullptr) continue;
    switch (child->type) {
      case SKN_CTRL_IMAGEBOX: {
        const auto* box = dynamic_cast<const SKN_IMAGEBOX_CTRL_PROPE*>(child->prope);
        if (box == nullptr) break;
        QImage image = decode(box->image);
        if (box->imageKind == 0) {
          imageSplit_ = image;
        } else if (normalImageCount_ < int(imageNormals_.size())) {
          imageNormalPositions_[size_t(normalImageCount_)] =
              Position{box->align, double(ClampOffset(box->x)), double(ClampOffset(box->y)), double(image.width()),
                       double(image.height())};
          minFrameWidth_ = std::max(minFrameWidth_, image.width());
          minFrameHeight_ = std::max(minFrameHeight_, image.height());
          imageNormals_[size_t(normalImageCount_++)] = image;
        }
        break;
      }
      case SKN_CTRL_PICFRAME: {
        const auto* frame = dynamic_cast<const SKN_PICFRAME_CTRL_PROPE*>(child->prope);
        if (frame == nullptr || normalImageCount_ >= int(imageNormals_.size())) break;
        QImage image = decode(frame->image);
        imageNormalPositions_[size_t(normalImageCount_)] =
            Position{frame->align, double(ClampOffset(frame->x)), double(ClampOffset(frame->y)), double(image.width()),
                     double(image.height())};
        imageNormals_[size_t(normalImageCount_++)] = image;
        break;
      }
      case SKN_CTRL_BUTTON: {
        const auto* button = dynamic_cast<const SKN_BUTTON_CTRL_PROPE*>(child->prope);
        if (button == nullptr || (button->buttonKind != 0 && button->buttonKind != 1)) break;
        // A strip of four equal states: normal, hover, pressed, disabled.
        const QImage strip = decode(button->image);
        const int w = strip.width(), h = strip.height();
        const Position position{button->align, double(ClampOffset(button->x)), double(ClampOffset(button->y)),
                                double(w / 4), double(h)};
        if (button->buttonKind == 0) {
          imagePageUp_ = cut(strip, 0, 0, w / 4, h);
          imagePageUpDisabled_ = cut(strip, 3 * w / 4, 0, w / 4, h);
          pageUpPosition_ = position;
        } else {
          imagePageDown_ = cut(strip, 0, 0, w / 4, h);
          imagePageDownDisabled_ = cut(strip, 3 * w / 4, 0, w / 4, h);
          pageDownPosition_ = position;
        }
        break;
      }
      default:
        break;
    }
  }
}

JXIMCandidateView::SkinDecodes JXIMCandidateView::lastSkinDecodesForTesting() { return g_lastSkinDecodes; }

void JXIMCandidateView::setCandidates(const QStringList& candidates, bool isValid, int cloudStatus) {
  isCandValid_ = isValid;
  cloudStatus_ = cloudStatus;
  candidates_.clear();
  candidateFrames_.clear();

  const bool placeholder = cloudStatus == 1 || cloudStatus == 3 || cloudStatus == 4;
  double running = std::trunc(textOutMargin_.left);
  double x = textOutMargin_.left;
  double h = measure(QStringLiteral("v"), candFont_).height;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    const QString& text = candidates[i];
    QString label = isValid ? QStringLiteral("%1.%2").arg(i + 1).arg(text) : text;
    if (i == 1 && placeholder)
      label = QStringLiteral("2.     ");  // room for the cloud mark
    else if (i == 1 && cloudStatus == 2)
      label = QStringLiteral("2.%1   ").arg(text);  // room for the mark after the text
    JXSize size = measure(label, candFont_);
    h = size.height;
    double w = size.width;
    if (i == 1 && placeholder) w = std::max(w, measure(QStringLiteral("2."), candFont_).width + 4.0 / 3.0 * h);
    candidates_.append(label);
    candidateFrames_.append(JXRect{x, textOutMargin_.bottom, w, h});
    running = std::trunc(running + w + 9);
    x += w + 9;
  }

  // The window's size is held to the largest a candidate window may have,
  // whatever the fonts and the candidates.
  const double d = textOutMargin_.top + textOutMargin_.bottom;
  if (singleUIMode_) {
    height_ = jxlimits::ClampWindowSide(std::trunc(h + d));
    width_ = jxlimits::ClampWindowSide(std::trunc(running + height_ / 3 + textOutMargin_.right + 8));
  } else {
    height_ = jxlimits::ClampWindowSide(std::trunc(2 * h + d + dividerLine_.top + dividerLine_.bottom));
    width_ = jxlimits::ClampWindowSide(std::trunc(running + textOutMargin_.right));
  }
  width_ = std::max(width_, minFrameWidth_);
  height_ = std::max(height_, minFrameHeight_);
}

QFont JXIMCandidateView::notifyFont() {
  if (!hasNotifyFont_) {
    const double size = JXFontSize(compFont_);
    notifyFont_ = JXFontWithSize(compFont_, size <= 15 ? 10 : size <= 48 ? 15 : 24);
    hasNotifyFont_ = true;
  }
  return notifyFont_;
}

void JXIMCandidateView::setComposeString(const QString& text, quint32 cursorPos) {
  composeString_ = text;
  const JXSize size = measure(text, compFont_);
  const double y = height_ - textOutMargin_.top - size.height;
  composeFrame_ = JXRect{textOutMargin_.left, y, size.width + 1, size.height};

  const qsizetype at = std::min<qsizetype>(cursorPos, text.size());
  const double before = measure(text.left(at), compFont_).width;
  const double after = measure(text.mid(at), compFont_).width;
  cursorPos_ = JXRect{textOutMargin_.left + before, y, 1, size.height};

  double needed = std::trunc(double(height_ / 2) + textOutMargin_.left + before + after + textOutMargin_.right + 60);
  if (!notifyMessage_.isEmpty()) needed += measure(notifyMessage_, notifyFont()).width + 20;
  if (!singleUIMode_ && width_ < needed) width_ = jxlimits::ClampWindowSide(needed);
}

void JXIMCandidateView::setNotifyMessage(const QString& message) { notifyMessage_ = message; }

void JXIMCandidateView::setPageUpEnabled(bool pageUp, bool pageDown) {
  pageUpEnabled_ = pageUp;
  pageDownEnabled_ = pageDown;
}

JXRect JXIMCandidateView::calculateRectWithAlign(int align, int x, int y, int h, int w) const {
  // 64-bit, so no inputs overflow.
  const int64_t V = width_, U = height_, X = x, Y = y, H = h, W = w;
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
      left = V - X - W;
      break;
    default:
      return JXRect{0, 0, double(w), double(h)};
  }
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

QImage JXIMCandidateView::newImageWithRes(const QImage& image, const QColor& color) {
  return JXTintedImage(image, color);
}

void JXIMCandidateView::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  JXCanvas canvas(painter, double(QWidget::height()));
  drawRect(canvas);
}

void JXIMCandidateView::drawRect(JXCanvas& canvas) {
  if (skinType_ == kInstalledSkin)
    drawCustomSkin(canvas);
  else
    drawDefaultSkin(canvas);
}

void JXIMCandidateView::drawCursorAndComposition(JXCanvas& canvas) {
  canvas.fillRect(JXRect{cursorPos_.x, cursorPos_.y, 1, cursorPos_.height}, colorOf(cursorColor_));
  canvas.drawText(composeString_, composeFrame_.origin(), JXTextAttributes{compFont_, colorOf(composeColor_)});
}

void JXIMCandidateView::drawCustomSkin(JXCanvas& canvas) {
  const double W = width_, H = height_;
  const double L = backGroundMargin_.left, T = backGroundMargin_.top, R = backGroundMargin_.right,
               B = backGroundMargin_.bottom;
  auto draw = [&](const QImage& image, const JXRect& target) {
    if (!image.isNull()) canvas.drawImage(image, target);
  };
  draw(imageBack_[TL], {0, H - T, L, T});
  draw(imageBack_[TR], {W - R, H - T, R, T});
  draw(imageBack_[BL], {0, 0, L, B});
  draw(imageBack_[BR], {W - R, 0, R, B});
  draw(imageBack_[TM], {L, H - T, W - L - R, T});
  draw(imageBack_[BM], {L, 0, W - L - R, B});
  draw(imageBack_[ML], {0, B, L, H - T - B});
  draw(imageBack_[MR], {W - R, B, R, H - T - B});
  const QImage& middle = imageBack_[MM];
  if (stretchMode_ == 0) {
    draw(middle, {L, B, W - L - R, H - T - B});
  } else if (!middle.isNull()) {
    // Tiles of the middle's own width, the last one squeezed into the rest.
    const double tw = middle.width();
    double x = L;
    while (x + tw < W - R) {
      draw(middle, {x, B, tw, H - T - B});
      x += tw;
    }
    if (x < W - R) draw(middle, {x, B, W - R - x, H - T - B});
  }

  if (!imageSplit_.isNull()) {
    const double splitHeight = imageSplit_.height();
    draw(imageSplit_, {dividerLine_.left, composeFrame_.y - dividerLine_.top - std::trunc(splitHeight / 2),
                       W - dividerLine_.left - dividerLine_.right, splitHeight});
  }
  auto placed = [&](const Position& p) {
    return calculateRectWithAlign(p.align, int(p.x), int(p.y), int(p.height), int(p.width));
  };
  for (int i = 0; i < normalImageCount_; ++i) draw(imageNormals_[size_t(i)], placed(imageNormalPositions_[size_t(i)]));
  pageUpBtnRect_ = placed(pageUpPosition_);
  draw(pageUpEnabled_ ? imagePageUp_ : imagePageUpDisabled_, pageUpBtnRect_);
  pageDownBtnRect_ = placed(pageDownPosition_);
  draw(pageDownEnabled_ ? imagePageDown_ : imagePageDownDisabled_, pageDownBtnRect_);

  drawCursorAndComposition(canvas);
  drawCandidateArea(canvas);
  drawNotice(canvas);
}

void JXIMCandidateView::drawDefaultSkin(JXCanvas& canvas) {
  const double W = width_, H = height_;
  QPainterPath inner;
  inner.addRoundedRect(defaultSkinPanel(W, H), 5, 5);
  QPainterPath outer;
  outer.addRoundedRect(QRectF(0, 0, W, H), 5, 5);
  canvas.save();
  canvas.clipTo(outer);
  canvas.beginShadow({0, -4}, 9, QColor::fromRgbF(0, 0, 0, 0.4f));
  canvas.strokePath(inner, QColor::fromRgbF(0.55f, 0.55f, 0.55f, 0.5f), 1);
  canvas.fillPath(inner, colorOf(defaultSkinColor_));
  canvas.endShadow();
  canvas.clipTo(inner);

  const QColor upColor = colorOf(defaultSkinPageBtnColor_, pageUpEnabled_ ? 0.7 : 0.3);
  const QColor downColor = colorOf(defaultSkinPageBtnColor_, pageDownEnabled_ ? 0.7 : 0.3);
  if (singleUIMode_) {
    // The arrows stacked at the right of the row.
    const double m = H / 25 > 2 ? std::trunc(H / 25) : 2;
    pageUpBtnRect_ = {W - H / 3 - 11, H / 2 + 6 + m, H / 6 + 2, H / 6};
    const JXPoint up[] = {
        {W - H / 4 - 10, 2 * H / 3 + 6 + m}, {W - H / 6 - 9, H / 2 + 6 + m}, {W - H / 3 - 11, H / 2 + 6 + m}};
    canvas.fillPolygon(up, upColor);
    pageDownBtnRect_ = {W - H / 3 - 11, H / 3 + 6, H / 6 + 2, H / 6};
    const JXPoint down[] = {{W - H / 4 - 10, H / 3 + 6}, {W - H / 6 - 9, H / 2 + 6}, {W - H / 3 - 11, H / 2 + 6}};
    canvas.fillPolygon(down, downColor);
  } else {
    // The divider, then the arrows side by side at the right of the
    // composition line.
    const double m = H / 25 > 3 ? std::trunc(H / 25) : 3;
    canvas.fillRect(
        {dividerLine_.left, composeFrame_.y - dividerLine_.top, W - dividerLine_.left - dividerLine_.right, 1},
        colorOf(defaultSkinDividerLineColor_));
    pageUpBtnRect_ = {W - H / 3 - 13 - m, 4 * H / 5 - H / 12, H / 6 - 2, H / 6};
    const JXPoint up[] = {{W - H / 3 - 13 - m, 4 * H / 5},
                          {W - H / 6 - 15 - m, 4 * H / 5 + H / 12},
                          {W - H / 6 - 15 - m, 4 * H / 5 - H / 12}};
    canvas.fillPolygon(up, upColor);
    pageDownBtnRect_ = {W - H / 6 - 15, 4 * H / 5 - H / 12, H / 6 - 2, H / 6};
    const JXPoint down[] = {
        {W - 17, 4 * H / 5}, {W - H / 6 - 15, 4 * H / 5 + H / 12}, {W - H / 6 - 15, 4 * H / 5 - H / 12}};
    canvas.fillPolygon(down, downColor);
    drawCursorAndComposition(canvas);
  }
  drawCandidateArea(canvas);
  if (!singleUIMode_) drawNotice(canvas);
  canvas.restore();
}

void JXIMCandidateView::drawCandidateArea(JXCanvas& canvas) {
  const QFont smallFont = JXFontWithSize(candFont_, JXFontSize(candFont_) * 3 / 4);
  const JXTextAttributes normal{candFont_, colorOf(normalCandColor_)};
  const JXTextAttributes smallNormal{smallFont, colorOf(normalCandColor_)};
  const JXTextAttributes hot{candFont_, colorOf(hotCandColor_)};
  const JXTextAttributes smallHot{smallFont, colorOf(hotCandColor_)};
  for (qsizetype i = 0; i < candidates_.size() && i < candidateFrames_.size(); ++i) {
    const QString& label = candidates_[i];
    const JXRect& f = candidateFrames_[i];
    const bool isHot = i == hotItemId_;
    if (isCandValid_) {
      // The number and its point small, centred on the line; then the text.
      const QString number = label.left(2);
      const JXSize small = measure(number, smallFont);
      canvas.drawText(number, {f.x, f.y + (f.height - small.height) / 2}, isHot ? smallHot : smallNormal);
      canvas.drawText(label.mid(2), {f.x + small.width, f.y}, isHot ? hot : normal);
    } else {
      canvas.drawText(label, f.origin(), hot);
    }
    if (i != 1 || cloudStatus_ < 1 || cloudStatus_ > 4) continue;

    const bool received = cloudStatus_ == 2 || cloudStatus_ == 3;
    const QImage mark =
        JXBundleImage(received ? QStringLiteral("cloudReceived.png") : QStringLiteral("cloudRequesting.png"));
    const QImage tinted = newImageWithRes(
        mark, colorOf(hotItemId_ == 1 ? hotCandColor_ : normalCandColor_, cloudStatus_ == 4 ? 0.3 : 0.8));
    if (tinted.isNull()) continue;
    const double numberWidth = measure(QStringLiteral("2."), candFont_).width;
    if (cloudStatus_ == 2) {
      const double spaces = measure(QStringLiteral("   "), candFont_).width;
      canvas.drawImage(tinted,
                       {f.x + f.width - spaces - 3, f.y + 2 * f.height / 5, 4 * f.height / 5, 3 * f.height / 5});
    } else {
      canvas.drawImage(tinted, {f.x + numberWidth, f.y, 4 * f.height / 3, f.height});
    }
  }
}

void JXIMCandidateView::drawNotice(JXCanvas& canvas) {
  if (notifyMessage_.isEmpty()) return;
  const QFont font = notifyFont();
  const JXSize size = measure(notifyMessage_, font);
  const double x = (width_ + textOutMargin_.left + composeFrame_.width - textOutMargin_.right - size.width) * 0.5 + 2;
  const double y = composeFrame_.height * 0.5 + composeFrame_.y - size.height * 0.5;
  canvas.drawText(notifyMessage_, {x, y}, JXTextAttributes{font, colorOf(normalCandColor_, 0.5)});
  // A notice is shown once.
  notifyMessage_.clear();
}

bool JXIMCandidateView::mouseDown(JXPoint location) {
  if (pageUpBtnRect_.contains(location)) {
    if (jxCandiDelegate_ != nullptr) jxCandiDelegate_->PageUpClk(&pageUpBtnRect_);
    return true;
  }
  if (pageDownBtnRect_.contains(location)) {
    if (jxCandiDelegate_ != nullptr) jxCandiDelegate_->PageDownClk(&pageDownBtnRect_);
    return true;
  }
  for (qsizetype i = 0; i < candidateFrames_.size(); ++i) {
    if (!candidateFrames_[i].contains(location)) continue;
    hotItemId_ = int(i);
    const JXRect frame = candidateFrames_[i];
    if (jxCandiDelegate_ != nullptr) jxCandiDelegate_->CandClk(&frame);
    return true;
  }
  return false;
}

void JXIMCandidateView::mousePressEvent(QMouseEvent* event) {
  mouseDown(JXFromQt(event->position(), double(QWidget::height())));
  event->accept();
}
