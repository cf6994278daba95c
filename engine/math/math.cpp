#include "engine/math/math.h"
