/*
 * Shows a JXAdaptCandidatesView that this window feeds with fixed candidates. The view is
 * installed as the skin loader's candidate view, so the skins loaded here go to it, and the loader
 * gets its earlier view back when the window goes. Paging moves a counter shared by the whole
 * process, and that counter picks the candidates shown. emojiTest runs once at construction and
 * keeps its log.
 */
#include "ZVCandiTestWindow.h"

#include "ZVTestWindowSettings.h"
#include "ZVTestWindowSkin.h"
#include "apps/JXInput/core/ZVEmojiSearchUtil.h"
#include "platform/window/JXScreens.h"
#include "ui/candidate/views/JXAdaptCandidatesView.h"
#include "ui/skin/ZVSkinLoader.h"
#include "ui/skin/data/ZVSkinError.h"

#include <QDebug>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Every test window of the process reads and changes this counter; tests set it back with
// resetPageCounter.
int g_pageCounter = 0;

// The single characters the emoji search knows as emoji.
bool knownEmojiUnit(char16_t u) {
  if (u >= 0x2100 && u <= 0x27FF) return true;
  if (u >= 0x2B05 && u <= 0x2B07) return true;
  if (u >= 0x2934 && u <= 0x2935) return true;
  if (u >= 0x3297 && u <= 0x3299) return true;
  for (char16_t one : {u'\u00A9', u'\u00AE', u'\u2B1B', u'\u2B1C', u'\u2B50', u'\u2B55', u'\u3030', u'\u303D'})
    if (u == one) return true;
  return false;
}

}  // namespace

ZVCandiTestWindow::ZVCandiTestWindow(const JXRect& contentRect)
    : m_view(new JXAdaptCandidatesView(this)), m_previousLoaderView(ZVSkinLoader::defaultLoader().candiView()) {
  ZVApplyTestWindowSettings(this, contentRect);
  m_view->setGeometry(0, 0, 400, 300);
  m_view->setDataSource(this);
  m_view->setDelegate(this);
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  {
    // The loader's recursive lock is held across the view change and both loads, so no other
    // caller sees the loader between them. The load error is not read.
    std::lock_guard<std::recursive_mutex> lock(loader.lock());
    loader.setCandiView(m_view);
    ZVSkinError error;
    loader.loadSkinAtPath(ZVTestWindowSkinFolder(), &error);
    loader.loadJXSkinWithID(QString::fromLatin1(ZVSkinLoader::kBlackSkinID));
  }
  emojiTest();
}

ZVCandiTestWindow::~ZVCandiTestWindow() {
  // The skin loader goes back to the view it had.
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  std::lock_guard<std::recursive_mutex> lock(loader.lock());
  // The earlier view is restored only while this window's view is still the one installed, so a
  // view set later by others stays in place.
  if (loader.candiView() == m_view) loader.setCandiView(m_previousLoaderView);
}

ZVCandiTestWindow* ZVCandiTestWindow::createAndShowTestWindow() {
  auto* window = new ZVCandiTestWindow({60, 20, 500, 150});
  // The view is laid out first so that its size is the fitted one. The frame keeps the window's
  // origin in system coordinates and takes that size, which is logged and then applied.
  window->contentView()->updateView();
  const QSize size = window->contentView()->size();
  JXRect frame = JXScreens::fromQt(QRectF(window->geometry()));
  frame.width = size.width();
  frame.height = size.height();
  qInfo().noquote()
      << QStringLiteral(" Rect : {{%1, %2}, {%3, %4}}").arg(frame.x).arg(frame.y).arg(frame.width).arg(frame.height);
  window->setGeometry(JXScreens::toQt(frame).toAlignedRect());
  window->show();
  window->activateWindow();
  return window;
}

int ZVCandiTestWindow::pageCounter() { return g_pageCounter; }
void ZVCandiTestWindow::resetPageCounter() { g_pageCounter = 0; }

QStringList ZVCandiTestWindow::candidates() const {
  // A counter of zero or below gives the six fixed candidates; above zero there is one line naming
  // the page. After two pageDown calls the counter is 2 and the text is "第 3 页".
  if (g_pageCounter <= 0)
    return {QStringLiteral("😄"), QStringLiteral("1️⃣"), QStringLiteral("⬅️"),
            QStringLiteral("☺"), QStringLiteral("Zevra"),   QStringLiteral("🌠")};
  return {QStringLiteral("第 %1 页").arg(g_pageCounter + 1)};
}

bool ZVCandiTestWindow::pageUp() const {
  // The protocol makes this const, yet it moves the process-wide counter. The counter can go below
  // zero, and the call always reports success.
  --g_pageCounter;
  return true;
}

bool ZVCandiTestWindow::pageDown() const {
  ++g_pageCounter;
  return true;
}

void ZVCandiTestWindow::commitCandidateAtIndex(int32_t index) { qInfo("selected : %d", index); }

bool ZVCandiTestWindow::showCandidateTips(const QRectF&, int32_t) {
  qInfo(" showCandidateTips !! ");
  return true;
}

bool ZVCandiTestWindow::closeCandidateTipsAtIndex(int32_t) {
  qInfo(" closeCandidateTipsAtIndex .. ");
  return true;
}

QStringList ZVCandiTestWindow::emojiTest() {
  QStringList keys = ZVEmojiSearchUtil::wordWithEmojiDict().keys();
  std::sort(keys.begin(), keys.end());
  // The sorted keys are joined with no separator, after the two arrows, into one string that is
  // then split into grapheme clusters.
  const QString all = QStringLiteral("↓←") + keys.join(QString());
  QStringList log;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, all);
  qsizetype start = 0;
  while (finder.toNextBoundary() >= 0) {
    const qsizetype end = finder.position();
    const QString sequence = all.mid(start, end - start);
    start = end;
    // Only clusters of a single UTF-16 unit are checked; a surrogate pair or a sequence with more
    // than one unit is skipped whole. A key "a" would be logged as "not emoji : a  length : 1
    // hex : 61".
    if (sequence.size() != 1) continue;
    const char16_t unit = sequence.at(0).unicode();
    if (QChar::isSurrogate(unit) || knownEmojiUnit(unit)) continue;
    log << QStringLiteral("  not emoji : %1  length : %2   hex : %3")
               .arg(sequence)
               .arg(sequence.size())
               .arg(QString::number(unit, 16));
  }
  for (const QString& line : log) qInfo().noquote() << line;
  m_emojiLog = log;
  return log;
}
