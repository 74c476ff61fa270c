// ZVPyConversionEngine: candidates that do not come from the conversion
// engine: the emoji of a candidate word, people from the contacts whose
// names start with a candidate word, and a candidate from the outside cloud
// agent. Only the emoji is ever active: nothing enables the contact search
// and nothing records a pending cloud request (a result is read only for a
// pending one).
#include "ZVPyConversionEngine.h"

#include "ZVCompositionObserver.h"
#include "ZVEmojiSearch.h"
#include "apps/JXInput/cloud/t_cloudResultParser.h"
#include "common/ZVListFiles.h"
#include "common/ZVStatistician.h"
#include "core_bridge.h"
#include "platform/JXPerson.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

// The candidate's engine record type that the emoji goes after.
constexpr int32_t kRealTypeBeforeEmoji = 14;
// Displayed position the emoji takes when nothing pushes it further.
constexpr int32_t kEmojiPosition = 4;
// Cloud statuses.
constexpr int32_t kCloudPending = 10;
constexpr int32_t kCloudEqualsFirst = 21;
constexpr int32_t kCloudPlaced = 22;
constexpr int32_t kCloudPlacedEqualsFirst = 23;
constexpr int32_t kCloudNonePlaced = 30;

// Property types of the contacts layout.
constexpr int kTypeString = 1;
constexpr int kTypeDate = 4;
constexpr int kTypeMultiString = 257;
constexpr int kTypeMultiDictionary = 262;

// The contacts layout and the two lookups made from it, built once.
struct ContactsLayout {
  std::optional<QVariantList> layout;
  std::optional<QHash<QString, int>> visibleRowDict;  // single names -> type
  QHash<QString, int> nameDict;                       // names in arrays -> type
};

ContactsLayout& contacts() {
  static ContactsLayout c;
  return c;
}

// Start of the page that holds `index`.
quint32 pageStart(quint32 index, quint32 pageSize) { return index - index % (pageSize == 0 ? 5 : pageSize); }

// `index` relative to the highlighted page, or -1 when it is not on it.
int32_t onCurrentPage(int32_t index, quint32 selected, quint32 pageSize) {
  const auto start = static_cast<int32_t>(pageStart(selected, pageSize));
  const auto size = static_cast<int32_t>(pageSize == 0 ? 5 : pageSize);
  return index >= start && index < start + size ? index - start : -1;
}

bool personMatches(const QVariantMap& person, const QString& word) {
  const int flags = person.value(JXPerson::kFlags).toInt();
  if (flags == 1 || flags == 129) return person.value(JXPerson::kOrganization).toString().startsWith(word);
  if (flags != 0 && flags != 128) return false;
  const QString last = person.value(JXPerson::kLast).toString();
  const QString first = person.value(JXPerson::kFirst).toString();
  return last.startsWith(word) || first.startsWith(word) || (last + first).startsWith(word);
}

}  // namespace

// ---- emoji ----------------------------------------------------------------------------

QString ZVPyConversionEngine::foundEmojiFromCandidate() {
  m_emojiIndex = m_candiHasEmojiIndex = -1;
  m_currentEmoji.clear();
  m_currentEmojiArray.clear();
  m_emojiWord.clear();
  const bool cloud = m_cloudStatus != 0;
  const auto count = static_cast<int32_t>(m_candidates.size());
  for (int32_t p = 0; p < count; ++p) {
    const QStringList* found = ZVEmojiSearch::sharedInstance().searchByWord(m_candidates[p]);
    if (found == nullptr || found->isEmpty()) continue;
    // Fifth place, or right after the last candidate of the type it follows.
    m_emojiIndex = kEmojiPosition;
    for (int32_t j = kEmojiPosition; j < count; ++j) {
      const t_candEntry* entry = entryAt(cloud ? j - 1 : j);
      if (entry != nullptr && entry->m_realType == kRealTypeBeforeEmoji) m_emojiIndex = j + 1;
    }
    m_candiHasEmojiIndex = (cloud && p > 0) ? p - 1 : p;
    m_currentEmoji = found->front();
    m_currentEmojiArray = *found;
    m_emojiWord = m_candidates[p];
    break;
  }
  // A lone emoji that is already a candidate is not offered twice.
  if (m_currentEmojiArray.size() == 1 && m_candidates.contains(m_currentEmoji)) {
    m_emojiIndex = m_candiHasEmojiIndex = -1;
    m_currentEmoji.clear();
    m_currentEmojiArray.clear();
    m_emojiWord.clear();
  }
  return m_currentEmoji;
}

int32_t ZVPyConversionEngine::emojiCandidateIndex() const {
  if (m_currentEmojiArray.size() <= 1) return -1;
  return onCurrentPage(m_emojiIndex, m_selectedCandIndex, mirroredPageSize());
}

// ---- contacts -------------------------------------------------------------------------

void ZVPyConversionEngine::foundPeopleInContact() {
  m_showPeopleArray.clear();
  for (qsizetype i = 0; i < m_candidates.size(); ++i) {
    for (const QVariant& element : m_peopleArray) {
      const QVariantMap person = element.toMap();
      if (personMatches(person, m_candidates[i]) && visibleRow(person) > 1) m_showPeopleArray.append(person);
    }
    if (!m_showPeopleArray.isEmpty()) {
      m_contactIndex = static_cast<int32_t>(i);
      return;
    }
  }
}

int32_t ZVPyConversionEngine::contactCandidateIndex() const {
  if (m_showPeopleArray.isEmpty()) return -1;
  return onCurrentPage(m_contactIndex, m_selectedCandIndex, mirroredPageSize());
}

QVariantList ZVPyConversionEngine::contactsLayout() {
  ContactsLayout& c = contacts();
  if (!c.layout) c.layout = ZVGetContactsLayout().value_or(QVariantList{});
  return *c.layout;
}

// Rows the contact card would show for `person`.
int ZVPyConversionEngine::visibleRow(const QVariantMap& person) {
  ContactsLayout& c = contacts();
  if (!c.visibleRowDict) {
    QHash<QString, int> single;
    for (const QVariant& element : contactsLayout()) {
      const QVariantMap item = element.toMap();
      const QVariant key = item.value(QStringLiteral("propertyKey"));
      const int type = item.value(QStringLiteral("propertyType")).toInt();
      if (key.typeId() == QMetaType::QVariantList || key.typeId() == QMetaType::QStringList) {
        for (const QString& name : key.toStringList()) c.nameDict.insert(name, type);
      } else {
        single.insert(key.toString(), type);
      }
    }
    c.visibleRowDict = std::move(single);
  }
  int rows = 0;
  bool nameCounted = false;
  for (auto it = person.constBegin(); it != person.constEnd(); ++it) {
    if (c.nameDict.contains(it.key())) {
      if (!nameCounted) ++rows;
      nameCounted = true;
      continue;
    }
    const auto type = c.visibleRowDict->constFind(it.key());
    if (type == c.visibleRowDict->constEnd()) continue;
    if (*type == kTypeString || *type == kTypeDate) {
      if (it.key() != JXPerson::kNote || !it->toString().isEmpty()) ++rows;
    } else if (*type == kTypeMultiString || *type == kTypeMultiDictionary) {
      rows += static_cast<int>(it->toList().size());
    }
  }
  return rows;
}

// ---- cloud ----------------------------------------------------------------------------

// Results are read only for the pending request. The packet is kept in
// m_cloudReceiveData, into which the placed entry's strings point. The first
// cloud word that is not already on the first page (the second place
// aside) takes the second place.
void ZVPyConversionEngine::receiveCloudResult(const QByteArray& data, quint32 requestHash, bool fromCache) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  ZVStatistician& stat = ZVStatistician::sharedInstance();
  if (fromCache) stat.addCountByKey(QStringLiteral("chit"));
  if (requestHash != m_requestCloudHash || m_cloudStatus != kCloudPending) return;
  if (m_cloudReceiveData != data) m_cloudReceiveData = data;
  m_cloudReceiveDataMap = {{QString::number(static_cast<int>(requestHash)), m_cloudReceiveData}};

  t_cloudResultParser parser(reinterpret_cast<const unsigned char*>(m_cloudReceiveData.constData()),
                             static_cast<int>(m_cloudReceiveData.size()));
  m_cloudCandEntry = t_candEntry{};
  const auto firstPage = std::min<qsizetype>(mirroredPageSize(), m_candidates.size());
  bool placed = false;
  bool equalsFirst = false;
  bool onFirstPage = false;
  for (int i = 0; i < parser.candidateCount(); ++i) {
    const unsigned char* word = nullptr;
    const unsigned char* pinyin = nullptr;
    const unsigned char* segments = nullptr;
    if (!parser.GetNextCand(word, pinyin, segments)) {
      if (!fromCache) stat.addCountByKey(QStringLiteral("cloudPaserFail"));
      break;
    }
    if (!fromCache) stat.addCountByKey(QStringLiteral("cloudSucc"));
    QString text = core_lstring_to_nstring(word);
    if (m_isFanTi) text = core_jian2fan(text, static_cast<int>(text.size()));
    if (!m_candidates.isEmpty() && text == m_candidates.front()) equalsFirst = true;
    bool contained = false;
    for (qsizetype j = 0; j < firstPage; ++j) contained = contained || (j != 1 && m_candidates[j] == text);
    onFirstPage = onFirstPage || contained;
    // The second place must exist to be taken.
    if (!placed && !contained && m_candidates.size() > 1) {
      m_cloudCandEntry.m_lstrCand = word;
      m_cloudCandEntry.m_lstrPys = pinyin;
      m_cloudCandEntry.m_lstrSegs = segments;
      m_cloudCandEntry.m_cComp = static_cast<int32_t>(m_leftRawInputText.size());
      m_candidates[1] = text;
      if (m_showCandidates.size() > 1) m_showCandidates[1] = text;
      placed = true;
    }
  }
  if (placed) {
    m_cloudStatus = equalsFirst ? kCloudPlacedEqualsFirst : kCloudPlaced;
    stat.addCountByKey(QStringLiteral("csh"));
  } else {
    m_cloudStatus = equalsFirst ? kCloudEqualsFirst : kCloudNonePlaced;
  }
  if (onFirstPage) stat.addCountByKey(QStringLiteral("ccomb"));
  if (m_selectedCandIndex < mirroredPageSize() && m_observer != nullptr) m_observer->candidatesChanged();
}

void ZVPyConversionEngine::receiveCloudResultForFail(const QByteArray&, quint32 requestHash) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  ZVStatistician::sharedInstance().addCountByKey(QStringLiteral("cloudFail"));
  if (requestHash != m_requestCloudHash || m_cloudStatus != kCloudPending) return;
  m_cloudReceiveDataMap = {{QString::number(static_cast<int>(requestHash)), QStringLiteral("cloudFail")}};
  m_cloudStatus = kCloudNonePlaced;
  if (m_selectedCandIndex < mirroredPageSize() && m_observer != nullptr) m_observer->candidatesChanged();
}

int32_t ZVPyConversionEngine::getCloudCandidateStatus() const {
  return m_selectedCandIndex < mirroredPageSize() ? m_cloudStatus : 0;
}
