// A data source for the English helper's views with candidates, selection,
// cloud status and view state set by the test; paging moves the selection
// to the first candidate of the next or previous page, as the engine does.
#pragma once

#include "apps/JXInput/EnHelper/ZVEnHelperProtocols.h"

#include <QStringList>

class ZVEnFakeSource : public ZVEnHelperDataSourceProtocol {
 public:
  // Candidates "word0", "word1", … with the meaning "释义n" each.
  void fill(int n, bool meanings = true) {
    prompts.clear();
    for (int i = 0; i < n; ++i) {
      QVariantMap m{{QStringLiteral("word"), QStringLiteral("word%1").arg(i)}};
      if (meanings) m.insert(QStringLiteral("means"), QStringLiteral("释义%1").arg(i));
      prompts << m;
    }
  }

  QList<QVariantMap> candPrompts() const override { return prompts; }
  QString leftEnStr() const override { return left; }
  QString midEnStr() const override { return mid; }
  qint32 selectedCandIndex() const override { return selection; }
  void setSelectedCandIndex(qint32 index) override {
    selection = index;
    ++selectionSets;
  }
  bool isPlayCloud() const override { return play; }
  void setPlayCloud(bool p) override { play = p; }
  bool pageUp() override {
    if (selection < 0 || selection < 9) return false;
    selection = (selection / 9 - 1) * 9;
    return true;
  }
  bool pageDown() override {
    const qint32 next = (selection / 9 + 1) * 9;
    if (selection < 0 || next >= prompts.size()) return false;
    selection = next;
    return true;
  }
  qint32 getCloudCandidateStatus() const override { return cloud; }
  bool isPreferredView() const override { return preferred; }
  void setPreferredView(bool p) override { preferred = p; }
  int viewState() const override { return state; }
  void setViewState(int s) override { state = s; }
  void setOriginalPoint(QPointF) override {}
  QPointF originalPoint() const override { return {}; }
  void setEnCurView(qint32 view) override { curView = view; }

  QList<QVariantMap> prompts;
  QString left;
  QString mid = QStringLiteral("wor");
  qint32 selection = 0;
  bool play = false;
  qint32 cloud = 0;
  bool preferred = false;
  int state = 1;
  qint32 curView = 0;
  int selectionSets = 0;
};

class ZVEnFakeController : public ZVEnHelperUIDelegateProtocal {
 public:
  void commitCandidateAtIndex(qint32 index) override { commits << index; }
  void changeView() override { ++changes; }
  void addChineseCount() override { ++chineseClicks; }
  QList<qint32> commits;
  int changes = 0;
  int chineseClicks = 0;
};
