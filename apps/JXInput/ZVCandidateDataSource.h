// What the candidate window draws, read from the current composition: the
// pinyin line, the candidates and highlight, paging, font, line style,
// skin and the extra-candidate positions; and the window's page clicks and
// candidate tips sent back. It keeps no data of its own. One instance per
// process, made on first use. Main thread only.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>

class ZVCandidateDataSource {
 public:
  struct Font {
    QString name;  // empty: the dynamic font
    int pointSize = 0;
  };

  static ZVCandidateDataSource& sharedInstance();

  QStringList candidates() const;
  quint32 selectedCandIndex() const;
  QString pinyinText() const;
  quint32 displayCursorLocation() const;
  bool fetchMoreCandidates() const;
  // The engine's page size, or 5 when it is 0.
  quint32 candPageSize() const;
  bool urlMode() const;
  bool numMode() const;
  // True when the composition style is the single line.
  bool singleLineMod() const;
  QString currentSkinPath() const;
  int32_t cloudCandidateStatus() const;
  Font userPreferedFont() const;
  bool pageUp() const;
  bool pageDown() const;
  bool canRemoveCandidateAtIndx(int32_t index) const;
  void showCandidateTips(const QRectF& rect, int32_t index) const;
  void closeCandidateTipsAtIndex(int32_t index) const;
  int32_t contactCandidateIndex() const;
  int32_t emojiCandidateIndex() const;

  ZVCandidateDataSource(const ZVCandidateDataSource&) = delete;
  ZVCandidateDataSource& operator=(const ZVCandidateDataSource&) = delete;

 private:
  ZVCandidateDataSource() = default;
};
