// The common ground of the candidate views drawn from a PC-style skin
// folder (a skin.ini and its pictures): the folder, the skin as read, the
// layout in use (0 two lines from Scheme_H1, 1 one line from Scheme_H2),
// the point the hosting window puts at the caret, and the decoder of the
// skin's pictures. A plain view; main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "ui/skin/ZVSkinSetting.h"

#include <QString>
#include <QWidget>

#include <memory>

class AnimFileDecoder;

class ZVCandidatesViewBasic : public QWidget {
 public:
  explicit ZVCandidatesViewBasic(QWidget* parent = nullptr);
  ~ZVCandidatesViewBasic() override;

  const QString& curSkinPath() const { return m_curSkinPath; }
  void setCurSkinPath(const QString& path) { m_curSkinPath = path; }
  // The record is large (hundreds of kilobytes), so it lives on the heap.
  const _ZVSkinSetting& skinSetting() const { return *m_skinSetting; }
  void setSkinSetting(const _ZVSkinSetting& setting) { *m_skinSetting = setting; }
  int currentDisplayMode() const { return m_currentDisplayMode; }
  void setCurrentDisplayMode(int mode) { m_currentDisplayMode = mode; }
  JXPoint anchorPoint() const { return m_anchorPoint; }
  void setAnchorPoint(JXPoint point) { m_anchorPoint = point; }

  // Made on first use.
  AnimFileDecoder& decoder();

 protected:
  QString m_curSkinPath;
  std::unique_ptr<_ZVSkinSetting> m_skinSetting;
  int m_currentDisplayMode = 0;
  JXPoint m_anchorPoint;

 private:
  std::unique_ptr<AnimFileDecoder> animDecoder;
};
