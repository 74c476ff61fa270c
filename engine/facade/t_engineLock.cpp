#include "facade/t_engineLock.h"

std::mutex& t_engineLock::Get() {
  static std::mutex s_mutex;
  return s_mutex;
}
