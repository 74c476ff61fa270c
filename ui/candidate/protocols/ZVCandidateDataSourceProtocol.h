// What every candidate view and the candidate window read and send: the
// data source that supplies the composition and its candidates, and the
// delegate that receives the choice of a candidate. The input method
// implements the data source over its composition engine; the preferences
// program's skin preview implements it with sample values.
//
// An optional operation that an implementation does not answer says so:
// the data source's optional queries return std::nullopt and the
// delegate's optional operations return false. Main thread only.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class ZVCandidateDataSourceProtocol {
 public:
  // A font as the settings store it.
  struct Font {
    QString name;  // empty: the dynamic font (the desktop's general font)
    int pointSize = 0;
    bool operator==(const Font&) const = default;
  };

  virtual ~ZVCandidateDataSourceProtocol() = default;

  // Every candidate fetched so far for the composition, best first.
  virtual QStringList candidates() const = 0;
  // Index in candidates() of the highlighted candidate.
  virtual quint32 selectedCandIndex() const = 0;
  // The composition as shown (pinyin with separators).
  virtual QString pinyinText() const = 0;
  // The cursor as an index in pinyinText().
  virtual quint32 displayCursorLocation() const = 0;
  // Asks for more candidates; true when the list grew.
  virtual bool fetchMoreCandidates() const = 0;
  // The cloud state of the conversion: 0 none, 10 while a request runs, 21,
  // 22 or 23 after a result, 30 when nothing came.
  virtual int32_t cloudCandidateStatus() const = 0;
  // The candidate font the user chose; nullopt when none is chosen.
  virtual std::optional<Font> userPreferedFont() const = 0;
  // Candidates per page, at least 1.
  virtual quint32 candPageSize() const = 0;
  virtual bool urlMode() const = 0;
  virtual bool numMode() const = 0;
  // True when the one-line layout is wanted.
  virtual bool singleLineMod() const = 0;
  // Move the selection a page back or forward; true when it moved.
  virtual bool pageUp() const = 0;
  virtual bool pageDown() const = 0;
  // The identifier of the current skin.
  virtual QString currentSkinPath() const = 0;

  // Optional: whether the candidate at an index may be deleted from the
  // user dictionary.
  virtual std::optional<bool> canRemoveCandidateAtIndx(int32_t index) const {
    (void)index;
    return std::nullopt;
  }
  // Optional: the index of a contact candidate and of an emoji candidate.
  virtual std::optional<int32_t> contactCandidateIndex() const { return std::nullopt; }
  virtual std::optional<int32_t> emojiCandidateIndex() const { return std::nullopt; }
};

// (The name's spelling is the one every caller uses.)
class ZVCandidateUIDelegateProtocal {
 public:
  virtual ~ZVCandidateUIDelegateProtocal() = default;

  // Commits the candidate at an index of the whole list.
  virtual void commitCandidateAtIndex(int32_t index) = 0;

  // Optional operations: each returns false when the delegate does not
  // take it.
  virtual bool prepareDeleteWordAtIndex(int32_t index) {
    (void)index;
    return false;
  }
  virtual bool submitDeleteWord() { return false; }
  virtual bool showCandidateTips(const QRectF& rect, int32_t index) {
    (void)rect;
    (void)index;
    return false;
  }
  virtual bool closeCandidateTipsAtIndex(int32_t index) {
    (void)index;
    return false;
  }
};
