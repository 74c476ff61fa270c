// The process-local notification centre: observers register by name and a
// post calls every matching observer at once, on the posting thread, in the
// order they registered. One centre per process (defaultCenter); it may be
// used from any thread.
#pragma once

#include "JXNotification.h"

#include <functional>
#include <mutex>
#include <vector>

class JXNotificationCenter {
 public:
  using Observer = std::function<void(const JXNotification&)>;

  static JXNotificationCenter& defaultCenter();

  // Registers `observer` for notifications named `name` (every name when
  // empty). Returns a token for removeObserver.
  int addObserver(const QString& name, Observer observer);
  void removeObserver(int token);

  // Calls the observers of the name before returning. Observers may add or
  // remove observers; those changes count from the next post on.
  void post(const JXNotification& note);

 private:
  struct Entry {
    int token;
    QString name;
    Observer observer;
  };
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
  int m_nextToken = 1;
};
