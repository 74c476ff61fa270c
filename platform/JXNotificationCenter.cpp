#include "JXNotificationCenter.h"

JXNotificationCenter& JXNotificationCenter::defaultCenter() {
  static JXNotificationCenter center;
  return center;
}

int JXNotificationCenter::addObserver(const QString& name, Observer observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back({nextToken_, name, std::move(observer)});
  return nextToken_++;
}

void JXNotificationCenter::removeObserver(int token) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void JXNotificationCenter::post(const JXNotification& note) {
  std::vector<Observer> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.name.isEmpty() || e.name == note.name) matching.push_back(e.observer);
  }
  for (const Observer& o : matching) o(note);
}
