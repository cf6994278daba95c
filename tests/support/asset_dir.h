// The throwaway asset root lives beside the tools so that benchmarks can use it too.
#pragma once

#include "tools/testing/asset_dir.h"
