// A developer window that shows the JX candidate view with fixed content
// (six candidates paged by five, the second highlighted, the composition
// "ce'shi") in the built-in black look, outside any client application,
// and checks the emoji word table for single characters outside the known
// emoji ranges. Nothing in the input method opens it: tests and the
// developer command do. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "ui/candidate/protocols/ZVCandidateDataSourceProtocol.h"

#include <QStringList>
#include <QWidget>

class JXAdaptCandidatesView;
class ZVCandiViewSettingProtocol;

class ZVCandiTestWindow : public QWidget, public ZVCandidateDataSourceProtocol, public ZVCandidateUIDelegateProtocal {
 public:
  // A window with the content rectangle `contentRect` (the system's
  // coordinates); loads the test skin folder, then the black JX skin, then
  // runs emojiTest.
  explicit ZVCandiTestWindow(const JXRect& contentRect);
  ~ZVCandiTestWindow() override;

  // Makes the window at (60, 20, 500, 150), fits it to its view and shows
  // it as the key window. The caller owns it.
  static ZVCandiTestWindow* createAndShowTestWindow();

  JXAdaptCandidatesView* contentView() const { return m_view; }
  // The lines emojiTest logged.
  const QStringList& emojiLog() const { return m_emojiLog; }
  // The single characters of the emoji table (with "↓" and "←") outside
  // the known emoji ranges, one log line each.
  QStringList emojiTest();
  // The process-wide page counter of the fixed data.
  static int pageCounter();
  static void resetPageCounter();

  // ZVCandidateDataSourceProtocol, fixed answers.
  QStringList candidates() const override;
  quint32 selectedCandIndex() const override { return 1; }
  QString pinyinText() const override { return QStringLiteral("ce'shi"); }
  quint32 displayCursorLocation() const override { return 5; }
  bool fetchMoreCandidates() const override { return false; }
  int32_t cloudCandidateStatus() const override { return 0; }
  std::optional<Font> userPreferedFont() const override { return Font{QString(), 16}; }
  quint32 candPageSize() const override { return 5; }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  bool singleLineMod() const override { return true; }
  bool pageUp() const override;
  bool pageDown() const override;
  QString currentSkinPath() const override { return {}; }
  std::optional<bool> canRemoveCandidateAtIndx(int32_t index) const override { return index == 3; }
  std::optional<int32_t> contactCandidateIndex() const override { return 3; }
  std::optional<int32_t> emojiCandidateIndex() const override { return 4; }

  // ZVCandidateUIDelegateProtocal: logs.
  void commitCandidateAtIndex(int32_t index) override;
  bool showCandidateTips(const QRectF& rect, int32_t index) override;
  bool closeCandidateTipsAtIndex(int32_t index) override;

 private:
  JXAdaptCandidatesView* m_view;
  ZVCandiViewSettingProtocol* m_previousLoaderView;
  QStringList m_emojiLog;
};
