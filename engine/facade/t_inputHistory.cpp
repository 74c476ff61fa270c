/*
 * Hands out the process's one t_inputHistory through t_singleton, so every caller counts into the
 * same instance.
 */
#include "facade/t_inputHistory.h"

#include "base/t_singleton.h"

t_inputHistory& inputHistorySingleton() { return t_singleton<t_inputHistory>::Get(); }
