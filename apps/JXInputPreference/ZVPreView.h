// The skin preview of the appearance pane: the input method's own adaptive
// candidate view, fed with a fixed sample ("shu'ru'fa" and nine
// candidates), styled through the process-wide skin loader, so the preview
// draws built-in and installed skins with the input method's code. The
// pane sets font, page size and one-line mode, then loads a skin by id,
// which redraws and lays the preview out. Main thread only.
#pragma once

#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

class JXAdaptCandidatesView;

class ZVPreView : public QWidget, public ZVCandidateDataSourceProtocol {
  Q_OBJECT

 public:
  explicit ZVPreView(QWidget* parent = nullptr);
  ~ZVPreView() override;

  // Applies the skin (a null id: the white built-in) and lays out.
  void loadSkinWithID(const QString& skinID);
  // Rebuilds the candidate view and shows the white built-in skin.
  void loadSkinAtPath(const QString& ignored);

  // Each takes effect at the next loadSkinWithID.
  void setUserPreferedFont(const QFont& font) { m_curFont = font; }
  void setCandPageSize(int size) { m_candPageSize = size; }
  void setSingleLineMod(int on) { m_singleLineMod = on; }
  void setViewSize(QSize size) { m_viewSize = size; }
  void setReSetH(bool on) { m_isResetH = on; }

  QFont curFont() const { return m_curFont; }
  JXAdaptCandidatesView* candidatesView() const { return m_candidatesView; }

  // Where a candidate view of `candidate` size goes in a preview of
  // nominal size `viewSize`, and the preview's resulting size.
  struct Layout {
    QRect candidate;
    QSize preview;
  };
  static Layout layoutFor(QSize candidate, QSize viewSize, bool resetH);

  // The sample.
  QStringList candidates() const override;
  quint32 selectedCandIndex() const override { return 0; }
  QString pinyinText() const override { return QStringLiteral("shu'ru'fa"); }
  quint32 displayCursorLocation() const override { return 9; }
  bool fetchMoreCandidates() const override { return false; }
  int32_t cloudCandidateStatus() const override { return 22; }
  std::optional<Font> userPreferedFont() const override;
  quint32 candPageSize() const override { return quint32(m_candPageSize); }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  bool singleLineMod() const override { return m_singleLineMod == 1; }
  // Paging is refused: the sample stays on its first page.
  bool pageUp() const override { return false; }
  bool pageDown() const override { return false; }
  QString currentSkinPath() const override { return m_skinID; }

 private:
  void makeCandidatesView();
  void layOut();

  int m_singleLineMod = 1;
  int m_candPageSize = 5;
  QFont m_curFont;
  JXAdaptCandidatesView* m_candidatesView = nullptr;
  QSize m_viewSize{460, 147};
  bool m_isResetH = true;
  QString m_skinID;
};
