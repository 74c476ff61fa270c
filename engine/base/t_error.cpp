// t_error is header-only; this unit keeps the library non-empty from the start.
#include "base/t_error.h"
