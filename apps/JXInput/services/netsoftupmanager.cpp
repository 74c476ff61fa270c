#include "netsoftupmanager.h"

netsoftupmanager& netsoftupmanager::sharedNetSoftUpManager() {
  // Made once, thread-safely, on the first call.
  static netsoftupmanager instance;
  return instance;
}
