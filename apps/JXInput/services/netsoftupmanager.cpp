/*
 * Gives each caller the same software-update holder, made on first call.
 */
#include "netsoftupmanager.h"

netsoftupmanager& netsoftupmanager::sharedNetSoftUpManager() {
  static netsoftupmanager* const instance = new netsoftupmanager;  // never destroyed
  return *instance;
}
