/*
 * Returns the skin folder fixed at build time by JX_TEST_WINDOW_SKIN.
 */
#include "ZVTestWindowSkin.h"

QString ZVTestWindowSkinFolder() { return QStringLiteral(JX_TEST_WINDOW_SKIN); }
