#include "facade/t_inputHistory.h"

t_inputHistory& inputHistorySingleton() {
  static t_inputHistory history;
  return history;
}
