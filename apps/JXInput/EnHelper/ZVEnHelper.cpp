/*
 * Drives the English helper window from the shared data source. The command functions at the
 * bottom pick the full or compact form, and show() stores the client, then either lays out and
 * places the window (windowUpdate) or hides it (windowHide), depending on whether candidate
 * prompts exist. windowUpdate sizes the content, counts a display kind once per change of kind,
 * anchors the frame at the caret where the word began, mirrors the words to the client and orders
 * the window front. The visible, full-shown, state, frame and level fields are shared by update,
 * resize and hide, each under the recursive window lock. The window is made lazily, and only when
 * a QApplication is running.
 */
#include "ZVEnHelper.h"

#include "apps/JXInput/EnHelper/ZVEnHelperPlacement.h"
#include "apps/JXInput/EnHelper/ZVEnHelperWindow.h"

#include "apps/JXInput/EnHelper/ZVCircleView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperCloudView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperView.h"

#include "apps/JXInput/EnHelper/ZVEnConversionEngine.h"
#include "apps/JXInput/EnHelper/ZVEnHelperDataSource.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "common/ZVStatistician.h"
#include "platform/imk/IMKTextClient.h"

#include <QApplication>

namespace {

// Dereferences the English engine without a null check, so every helper call relies on it
// existing.
ZVEnConversionEngine& en() { return *ConversionEngine::sharedConversionEngine().enEngine(); }

void count(const char* key) { ZVStatistician::sharedInstance().addCountByKey(QString::fromLatin1(key)); }

// Answers 0 when no engine is current; ZVEnUpdateInput treats anything but 1 as the compact form
// unless the English engine's own view is 1.
int helperViewSetting() {
  ZVPyConversionEngine* py = ConversionEngine::sharedConversionEngine().currentEngine();
  return py != nullptr ? py->settings().keyMacEngHelperView() : 0;
}

}  // namespace

ZVEnHelper& ZVEnHelper::sharedZVEnHelper() {
  // Heap-allocated and never deleted, so the lambdas that capture this in the constructor and in
  // ensureWindow stay valid until the process exits.
  static ZVEnHelper* const instance = new ZVEnHelper;  // never destroyed
  return *instance;
}

ZVEnHelper::ZVEnHelper() {
  // The engine asks for a refresh when a cloud answer or failure arrives.
  en().setRefreshWindow([this] { refreshWindow(); });
}

void ZVEnHelper::setSender(IMKTextClient* client) {
  if (m_sender.data() != client) m_sender = client;
}

// The form is set before the prompt check. Non-empty prompts show the window and empty ones hide
// it, so an engine with no candidates makes the next call hide it.
void ZVEnHelper::show(IMKTextClient* client, bool preferred) {
  ZVEnHelperDataSource::sharedInstance().setPreferredView(preferred);
  setSender(client);
  if (!ZVEnHelperDataSource::sharedInstance().candPrompts().isEmpty())
    windowUpdate(client);
  else
    cleanInput(client);
}

void ZVEnHelper::updateInput(IMKTextClient* client) { show(client, false); }

void ZVEnHelper::updatePreferredView(IMKTextClient* client) { show(client, true); }

// Makes the same decision as show() but keeps the current form and reuses the stored client, which
// the QPointer turns to null if that client object was destroyed.
void ZVEnHelper::refreshWindow() {
  IMKTextClient* client = m_sender.data();
  if (!ZVEnHelperDataSource::sharedInstance().candPrompts().isEmpty())
    windowUpdate(client);
  else
    cleanInput(client);
}

void ZVEnHelper::cleanInput(IMKTextClient* client) {
  setSender(client);
  windowHide();
}

int ZVEnHelper::curWindow() const {
  if (!m_visible) return kHidden;
  return ZVEnHelperDataSource::sharedInstance().isPreferredView() ? kCompact : kFull;
}

// After the commit, updateInput runs show(…, false), which hides the window when the commit left
// no prompts.
void ZVEnHelper::commitCandidateAtIndex(qint32 index) {
  ZVEnChangeSelectedCand(index);
  ZVEnCommitCurrentCand();
  count("eastup1");
  count("eastup5");
  updateInput(m_sender.data());
}

void ZVEnHelper::changeView() {
  ZVEnHelperDataSource::sharedInstance().setPreferredView(false);
  refreshWindow();
}

void ZVEnHelper::addChineseCount() { count("eastup7"); }

void ZVEnHelper::ensureWindow() {
  // Returns early both when the window already exists and when the process has no QApplication;
  // m_window then stays null and windowUpdate falls back to the fixed compact size.
  if (m_window != nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  m_window = new ZVEnHelperWindow;
  ZVEnHelperContentView* content = m_window->contentView();
  content->setDataSource(&ZVEnHelperDataSource::sharedInstance());
  content->setDelegate(this);
  content->enHelperView()->setWindowResizer([this](double width, double height) { resizeKeepingTop(width, height); });
}

void ZVEnHelper::windowUpdate(IMKTextClient* client) {
  std::lock_guard<std::recursive_mutex> lock(m_windowLock);
  ZVEnHelperDataSource& source = ZVEnHelperDataSource::sharedInstance();
  ensureWindow();
  const bool compact = source.isPreferredView();
  // The cloud may animate while the full panel stays up.
  if (m_visible && m_shownFull) source.setPlayCloud(true);

  // The content view answers whether the compact strip gave way to the
  // full panel; without a window (no GUI) the strip has its fixed size and
  // the full panel none.
  JXSize size;
  m_lastSwitch = false;
  if (m_window != nullptr) {
    m_lastSwitch = m_window->contentView()->updateView();
    size = m_window->contentView()->contentSize();
  } else if (compact) {
    size = {kCompactWidth, kCompactHeight};
  }
  // A zero size leaves the window as it was, neither shown nor hidden: this happens for a
  // window-less full panel or an empty layout.
  if (size.width == 0 && size.height == 0) return;

  const qint32 cloud = en().getEnCloudCandStatus();
  // Each display kind is counted once until the kind changes or the window hides, since hiding
  // resets m_state to 0. For example, two full updates with cloud status 0 count "east3" once, and
  // a switch to compact then counts "east5".
  if (cloud == 20 && !compact && m_state != 2) {
    m_state = 2;
    count("east4");
  } else if (cloud == 0 && !compact && m_state != 1) {
    m_state = 1;
    count("east3");
  } else if (cloud == 0 && compact && m_state != 3) {
    m_state = 3;
    count("east5");
  }

  const JXPoint p = caretPosition(client, size.height);
  m_frame = {p.x, p.y, size.width, size.height};
  m_frame.x = ZVEnHelperPlacement::clampHorizontally(m_frame.x, m_frame.width, p, JXScreens::all());
  // The level only rises: a later client with a lower window level does not lower it.
  if (client != nullptr && client->windowLevel() > m_level) m_level = client->windowLevel();
  m_visible = true;
  m_shownFull = !compact;

  // Clients that draw their own (the terminal client) get the words too.
  if (client != nullptr) {
    QStringList words;
    // Each entry is the word, or the word, a space and its meaning; for example, word "apple" with
    // means "fruit" gives "apple fruit".
    for (const QVariantMap& m : source.candPrompts()) {
      const QString means = m.value(QStringLiteral("means")).toString();
      words << (means.isEmpty() ? m.value(QStringLiteral("word")).toString()
                                : m.value(QStringLiteral("word")).toString() + QLatin1Char(' ') + means);
    }
    client->setEnHelperWords(words, source.selectedCandIndex());
  }

  if (m_window != nullptr) {
    m_window->contentView()->update();
    m_window->setFrame(m_frame);
    m_window->setLevel(m_level);
    m_window->orderFront();
  }
}

void ZVEnHelper::resizeKeepingTop(double width, double height) {
  std::lock_guard<std::recursive_mutex> lock(m_windowLock);
  // When the window is hidden the frame is left as it is.
  if (!m_visible) return;
  // In y-up coordinates the top is y + height. For example, with y 100 and height 200 the top is
  // 300; a new height of 250 moves y to 50 and keeps the top at 300.
  m_frame = {m_frame.x, m_frame.y + m_frame.height - height, width, height};
  if (m_window != nullptr) {
    m_window->contentView()->resize(static_cast<int>(width), static_cast<int>(height));
    m_window->setFrame(m_frame);
  }
}

JXPoint ZVEnHelper::caretPosition(IMKTextClient* client, double height) {
  ZVEnHelperDataSource& source = ZVEnHelperDataSource::sharedInstance();
  QPointF anchor = source.originalPoint();
  // QPointF::isNull treats (0,0) as unset, so the caret is read only while no anchor is stored for
  // the current word.
  if (anchor.isNull() && client != nullptr) {
    // Taken once per word: the window stays where the word began.
    const IMKRect caret = client->caretRect();
    m_ipCurRect = {caret.x, caret.y, caret.width, caret.height};
    anchor = QPointF(caret.x, caret.y);
    source.setOriginalPoint(anchor);
  }
  // The caret-line height comes from the last caret read, even when the anchor came from the data
  // source.
  return ZVEnHelperPlacement::fixCaretPosition({anchor.x(), anchor.y()}, JXScreens::all(), height, m_ipCurRect.height);
}

void ZVEnHelper::windowHide() {
  std::lock_guard<std::recursive_mutex> lock(m_windowLock);
  // Already hidden: the client's words are not cleared again.
  if (!m_visible) return;
  m_state = 0;
  if (m_shownFull) {
    ZVEnHelperDataSource::sharedInstance().setPlayCloud(false);
    if (m_window != nullptr) m_window->enHelperView()->cloudView()->animationView()->cancelAnimation();
  }
  m_visible = false;
  m_shownFull = false;
  // An empty list and index -1 tell the client there is nothing to show and no selection.
  if (IMKTextClient* client = m_sender.data()) client->setEnHelperWords({}, -1);
  if (m_window != nullptr) {
    m_window->orderOut();
    m_window->setFrame({});
  }
}

void ZVEnUpdateInput(IMKTextClient* client) {
  ZVEnHelper& helper = ZVEnHelper::sharedZVEnHelper();
  // The full panel is used when the user setting or the English engine's current view is 1;
  // otherwise the compact form is used.
  if (helperViewSetting() == 1 || en().engHelperCurView() == 1)
    helper.updateInput(client);
  else
    helper.updatePreferredView(client);
}

void ZVEnCleanInput(IMKTextClient* client) {
  ZVEnConversionEngine& engine = en();
  // Clears the engine's input under the engine's own lock, then cleanInput stores the client and
  // hides the window.
  std::lock_guard<std::recursive_mutex> lock(engine.lock());
  engine.clearInput();
  ZVEnHelper::sharedZVEnHelper().cleanInput(client);
}

void ZVEnCommitText(const QString& text, IMKTextClient* client) {
  // "eastup2" counts only non-empty text other than a single space committed while the cloud
  // status is 20.
  if (!text.isEmpty() && text != QStringLiteral(" ") && en().getEnCloudCandStatus() == 20) count("eastup2");
  if (ZVEnHelper::sharedZVEnHelper().curWindow() == ZVEnHelper::kCompact) count("eastup6");
  // The text is inserted before the input is cleaned; empty text skips the insert but still
  // cleans.
  if (client != nullptr && !text.isEmpty()) client->insertText(text);
  ZVEnCleanInput(client);
}

void ZVEnChangeSelectedCand(qint32 index) {
  if (index != en().selectedCandIndex()) en().changeSelectedCandIndex(index);
}

void ZVEnCommitCurrentCand() {
  ZVEnConversionEngine& engine = en();
  // When no candidate could be committed, the window is refreshed for the stored client instead.
  if (engine.committCurrenCandidate())
    ZVEnCommitText(engine.committedText(), ZVEnHelper::sharedZVEnHelper().sender());
  else
    ZVEnHelper::sharedZVEnHelper().refreshWindow();
}
