// The PC-style skin folder the developer test windows show: the fixture
// skin of the candidate view tests.
#pragma once

#include <QString>

QString ZVTestWindowSkinFolder();
