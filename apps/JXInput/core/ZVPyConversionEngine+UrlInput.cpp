// ZVPyConversionEngine: the URL mode (web and mail addresses, paths) and the
// number mode (digits that select nothing), in which typed characters are
// kept as they are and converted as a string; and the paging-key test.
#include "ZVPyConversionEngine.h"

#include <algorithm>
#include <string_view>

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Characters that start the URL mode at the head of a composition.
constexpr char16_t kUrlStarters[] = u"@_~#%&*+{}|/";

}  // namespace

void ZVPyConversionEngine::initUrlFilterInfo() {
  m_isUrlMode = false;
  m_juhaoUrls = {u"www"_qs,  u"bbs"_qs, u"mail"_qs, u"blog"_qs,  u"mails"_qs, u"my"_qs,
                 u"home"_qs, u"app"_qs, u"news"_qs, u"tv"_qs,    u"map"_qs,   u"wap"_qs,
                 u"game"_qs, u"mil"_qs, u"pic"_qs,  u"music"_qs, u"book"_qs,  u"sports"_qs};
  m_maohaoUrls = {u"ftp"_qs,   u"http"_qs,  u"file"_qs,   u"site"_qs,  u"link"_qs,
                  u"inurl"_qs, u"https"_qs, u"mailto"_qs, u"telnet"_qs};
}

bool ZVPyConversionEngine::checkCandPgInput(quint32 bits) const {
  return (m_settings.mirror().keyPressValue & bits) == bits;
}

bool ZVPyConversionEngine::checkUrlInput(const QString& c, bool isUnknownCharacter) {
  if (c.isEmpty()) return false;
  const QChar ch = c.front();
  const bool atHead = m_committedText.isEmpty();
  const QString beforeCursor = textToCursorLocation(m_cursorLocation);
  const bool firstPage = m_selectedCandIndex < std::max<quint32>(mirroredPageSize(), 1);
  const bool starts =
      isUnknownCharacter || m_isUrlMode ||
      (atHead && c.size() == 1 && std::u16string_view(kUrlStarters).find(ch.unicode()) != std::u16string_view::npos) ||
      (atHead && c == u"-" && firstPage && !m_isHaveTurnNextPage) || (atHead && c == u"=" && !checkCandPgInput(2)) ||
      (c == u"." && m_juhaoUrls.contains(beforeCursor)) ||
      (c == u":" &&
       ((m_fullRawInputText.size() == 1 && !beforeCursor.isEmpty() && isAsciiLetter(beforeCursor.front())) ||
        m_maohaoUrls.contains(beforeCursor)));
  if (!starts) {
    if (c == u".") {
      ++m_hasInputJuhao;
    } else if (!isAsciiDigit(ch) && !isAsciiLetter(ch)) {
      m_hasInputJuhao = 0;
    }
    return false;
  }
  m_isUrlMode = true;
  // At the length limit the character is swallowed.
  if (m_fullRawInputText.size() < m_maxPinyinLength) {
    insertTyped(c);
    m_selectedCandIndex = 0;
    convertWithHint(0);  // shown as typed: no separators in this mode
  }
  return true;
}

bool ZVPyConversionEngine::commitUrlInput() {
  if (!m_isUrlMode) return false;
  m_committedText = m_composingText;
  return true;
}

bool ZVPyConversionEngine::checkNumInput(const QString& c) {
  if (c.isEmpty() || m_fullRawInputText.size() >= m_maxPinyinLength) return false;
  const QChar ch = c.front();
  if (!m_isNumMode) {
    if (m_hasInputJuhao == 1 && (isAsciiDigit(ch) || isAsciiLetter(ch))) {
      // A "." the URL test did not take belongs to this number: "3.14".
      insertTyped(u"."_qs);
      m_needRestore = true;
      m_hasInputJuhao = 0;
    } else if (ch >= u'1' && ch <= u'9') {
      const quint32 pageSize = mirroredPageSize() == 0 ? 5 : mirroredPageSize();
      const quint32 offset = ch.unicode() - u'1';
      const quint32 pageStart = m_selectedCandIndex - m_selectedCandIndex % pageSize;
      if (offset < pageSize && offset + pageStart < static_cast<quint32>(candidates().size())) return false;
    } else if (ch != u'0') {
      return false;
    }
  }
  m_isNumMode = true;
  insertTyped(c);
  m_selectedCandIndex = 0;
  convertWithHint(0);
  return true;
}

bool ZVPyConversionEngine::commitNumInput() {
  if (!m_isNumMode) return false;
  m_committedText = m_composingText;
  return true;
}
