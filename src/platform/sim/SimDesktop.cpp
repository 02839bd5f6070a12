#include "platform/sim/SimDesktop.h"
