// The object through which the English helper's views and window read and
// change the helper's state: two flags of its own, the rest forwarded to the
// English engine and, for the helper view setting, to the pinyin engine.
// A process-wide singleton; main thread only.
#pragma once

#include "ZVEnHelperProtocols.h"

class ZVEnHelperDataSource final : public ZVEnHelperDataSourceProtocol {
 public:
  static ZVEnHelperDataSource& sharedInstance();

  QList<QVariantMap> candPrompts() const override;
  QString leftEnStr() const override;
  // The typed letters; from two letters on, the first as typed and the rest
  // in lower case.
  QString midEnStr() const override;
  qint32 selectedCandIndex() const override;
  void setSelectedCandIndex(qint32 index) override;
  bool isPlayCloud() const override { return m_isPlay; }
  void setPlayCloud(bool play) override { m_isPlay = play; }
  bool pageUp() override;
  bool pageDown() override;
  qint32 getCloudCandidateStatus() const override;
  bool isPreferredView() const override { return m_isPreferred; }
  void setPreferredView(bool preferred) override { m_isPreferred = preferred; }
  int viewState() const override;
  void setViewState(int state) override;
  void setOriginalPoint(QPointF point) override;
  QPointF originalPoint() const override;
  void setEnCurView(qint32 view) override;

  // The first-letter rule of midEnStr.
  static QString midEnStr(const QString& raw);

 private:
  ZVEnHelperDataSource() = default;

  bool m_isPlay = false;
  bool m_isPreferred = false;
};
