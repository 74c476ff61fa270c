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
  // The five parts are made children of the host, so Qt deletes them with it.
  Host() {
    m_bg = new ZVAnimBackgroundView(this);
    m_pinyin = new ZVPinyinTextView(this);
    m_cands = new ZVCandTextView(this);
    m_up = new ZVAnimImageBtn(this);
    m_down = new ZVAnimImageBtn(this);
  }
  ZVAnimBackgroundView* bgView() override { return m_bg; }
  ZVPinyinTextView* pinyinView() override { return m_pinyin; }
  ZVCandTextView* candisView() override { return m_cands; }
  ZVAnimImageBtn* pageUpBtn() override { return m_up; }
  ZVAnimImageBtn* pageDownBtn() override { return m_down; }
  const std::vector<ZVAnimImageView*>& adorningViews() const override { return m_adorning; }
  // Out-of-range indexes, negative or past the end, give null rather than failing.
  ZVAnimImageView* adorningViewAtIndex(int i) const override {
    return i >= 0 && i < int(m_adorning.size()) ? m_adorning[size_t(i)] : nullptr;
  }
  // Takes the view over: it is reparented to the host and kept in order of addition.
  void addAdorningView(ZVAnimImageView* v) override {
    v->setParent(this);
    m_adorning.push_back(v);
  }
  // Drops every entry equal to `v`, then deletes it, even when it was not in the list.
  void removeAdorningView(ZVAnimImageView* v) override {
    m_adorning.erase(std::remove(m_adorning.begin(), m_adorning.end(), v), m_adorning.end());
    delete v;
  }
  void removeAllAdorningView() override {
    // Deletes each view before clearing, so the list never keeps dangling pointers.
    for (ZVAnimImageView* v : m_adorning) delete v;
    m_adorning.clear();
  }
  std::optional<QFont> userPreferedFont() const override { return preferred; }
  // The host draws its own shadow.
  ZVShadowView* shadowView() override { return this; }
  void setHidden(bool hidden) override {
    // Recorded before being applied, so tests can check the sequence of hide and show requests.
    hiddenCalls.push_back(hidden);
    QWidget::setHidden(hidden);
  }
  // Only the size is taken; the frame's origin is ignored.
  void setFrame(const JXRect& f) override { resize(int(f.width), int(f.height)); }
  // Raised above its siblings and recorded in call order.
  void addSubviewOnTop(QWidget* child) override {
    child->raise();
    stacked.push_back(child);
  }

  std::optional<QFont> preferred;
  std::vector<bool> hiddenCalls;
  std::vector<QWidget*> stacked;

 private:
  ZVAnimBackgroundView* m_bg;
  ZVPinyinTextView* m_pinyin;
  ZVCandTextView* m_cands;
  ZVAnimImageBtn* m_up;
  ZVAnimImageBtn* m_down;
  std::vector<ZVAnimImageView*> m_adorning;
};

// A source of solid dark green images named "<w>x<h>.png".
class SolidSource : public ZVSkinLayoutSourceLoaderProtocol {
 public:
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) override {
    // For example "30x12.png" gives the parts "30" and "12" and a 30 by 12 image; a name without
    // exactly one 'x' gives null, and a part that is not a number gives size 0.
    const QStringList parts = QString(name).remove(QStringLiteral(".png")).split('x');
    if (parts.size() != 2) return nullptr;
    QImage image(parts[0].toInt(), parts[1].toInt(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    return AnimationFrames::animationFramesFromImage(image);
  }
  // Every file exists unless `files` names some.
  bool fileExistInSkin(const QString& name) override { return files.isEmpty() || files.contains(name); }
  // Empty by default, which makes every name count as present.
  QStringList files;
};

}  // namespace jxskinlayouttest
