/*
 * Keeps observer entries in a mutex-guarded vector, with tokens counting up from 1. post snapshots
 * the matching observers under the lock and calls them after releasing it, so an observer can
 * register or remove others without deadlock.
 */
#include "JXNotificationCenter.h"

JXNotificationCenter& JXNotificationCenter::defaultCenter() {
  static JXNotificationCenter center;
  return center;
}

int JXNotificationCenter::addObserver(const QString& name, Observer observer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.push_back({m_nextToken, name, std::move(observer)});
  return m_nextToken++;
}

void JXNotificationCenter::removeObserver(int token) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::erase_if(m_entries, [token](const Entry& e) { return e.token == token; });
}

void JXNotificationCenter::post(const JXNotification& note) {
  std::vector<Observer> matching;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& e : m_entries)
      if (e.name.isEmpty() || e.name == note.name) matching.push_back(e.observer);
  }
  for (const Observer& o : matching) o(note);
}
