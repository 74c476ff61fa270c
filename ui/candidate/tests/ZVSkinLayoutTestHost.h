// The test host of the skin layout engines: a skinned candidate view made
// of the real parts, and a skin source of solid images.
#pragma once

#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/layout/ZVSkinLayoutBasicCandiViewProtocol.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/candidate/parts/ZVShadowView.h"
#include "ui/skin/ZVSkinLayoutSourceLoaderProtocol.h"

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace jxskinlayouttest {

// A skinned candidate view made of the real parts.
class Host : public ZVShadowView, public ZVSkinLayoutBasicCandiViewProtocol {
 public:
  Host() {
    bg_ = new ZVAnimBackgroundView(this);
    pinyin_ = new ZVPinyinTextView(this);
    cands_ = new ZVCandTextView(this);
    up_ = new ZVAnimImageBtn(this);
    down_ = new ZVAnimImageBtn(this);
  }
  ZVAnimBackgroundView* bgView() override { return bg_; }
  ZVPinyinTextView* pinyinView() override { return pinyin_; }
  ZVCandTextView* candisView() override { return cands_; }
  ZVAnimImageBtn* pageUpBtn() override { return up_; }
  ZVAnimImageBtn* pageDownBtn() override { return down_; }
  const std::vector<ZVAnimImageView*>& adorningViews() const override { return adorning_; }
  ZVAnimImageView* adorningViewAtIndex(int i) const override {
    return i >= 0 && i < int(adorning_.size()) ? adorning_[size_t(i)] : nullptr;
  }
  void addAdorningView(ZVAnimImageView* v) override {
    v->setParent(this);
    adorning_.push_back(v);
  }
  void removeAdorningView(ZVAnimImageView* v) override {
    adorning_.erase(std::remove(adorning_.begin(), adorning_.end(), v), adorning_.end());
    delete v;
  }
  void removeAllAdorningView() override {
    for (ZVAnimImageView* v : adorning_) delete v;
    adorning_.clear();
  }
  std::optional<QFont> userPreferedFont() const override { return preferred; }
  ZVShadowView* shadowView() override { return this; }
  void setHidden(bool hidden) override {
    hiddenCalls.push_back(hidden);
    QWidget::setHidden(hidden);
  }
  void setFrame(const JXRect& f) override { resize(int(f.width), int(f.height)); }
  void addSubviewOnTop(QWidget* child) override {
    child->raise();
    stacked.push_back(child);
  }

  std::optional<QFont> preferred;
  std::vector<bool> hiddenCalls;
  std::vector<QWidget*> stacked;

 private:
  ZVAnimBackgroundView* bg_;
  ZVPinyinTextView* pinyin_;
  ZVCandTextView* cands_;
  ZVAnimImageBtn* up_;
  ZVAnimImageBtn* down_;
  std::vector<ZVAnimImageView*> adorning_;
};

// A source of solid dark green images named "<w>x<h>.png".
class SolidSource : public ZVSkinLayoutSourceLoaderProtocol {
 public:
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) override {
    const QStringList parts = QString(name).remove(QStringLiteral(".png")).split('x');
    if (parts.size() != 2) return nullptr;
    QImage image(parts[0].toInt(), parts[1].toInt(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    return AnimationFrames::animationFramesFromImage(image);
  }
  // Every file exists unless `files` names some.
  bool fileExistInSkin(const QString& name) override { return files.isEmpty() || files.contains(name); }
  QStringList files;
};

}  // namespace jxskinlayouttest
