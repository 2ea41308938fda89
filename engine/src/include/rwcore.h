// Everything a program needs of the graphics engine core.
#pragma once

#include "rwtypes.h"
#include "rwerror.h"
