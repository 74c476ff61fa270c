// What the candidate window draws, read from the current composition: the
// pinyin line, the candidates and highlight, paging, font, line style,
// skin and the extra-candidate positions; and the window's page clicks and
// candidate tips sent back. It keeps no data of its own. One instance per
// process, made on first use. Main thread only.
#pragma once

#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>

class ZVCandidateDataSource : public ZVCandidateDataSourceProtocol {
 public:
  static ZVCandidateDataSource& sharedInstance();

  QStringList candidates() const override;
  quint32 selectedCandIndex() const override;
  QString pinyinText() const override;
  quint32 displayCursorLocation() const override;
  bool fetchMoreCandidates() const override;
  // The engine's page size, or 5 when it is 0.
  quint32 candPageSize() const override;
  bool urlMode() const override;
  bool numMode() const override;
  // True when the composition style is the single line.
  bool singleLineMod() const override;
  QString currentSkinPath() const override;
  int32_t cloudCandidateStatus() const override;
  // The engine's current font; always answered.
  std::optional<Font> userPreferedFont() const override;
  bool pageUp() const override;
  bool pageDown() const override;
  std::optional<bool> canRemoveCandidateAtIndx(int32_t index) const override;
  void showCandidateTips(const QRectF& rect, int32_t index) const;
  void closeCandidateTipsAtIndex(int32_t index) const;
  std::optional<int32_t> contactCandidateIndex() const override;
  std::optional<int32_t> emojiCandidateIndex() const override;

  ZVCandidateDataSource(const ZVCandidateDataSource&) = delete;
  ZVCandidateDataSource& operator=(const ZVCandidateDataSource&) = delete;

 private:
  ZVCandidateDataSource() = default;
};
