// Everything a program needs of the graphics engine core.
#pragma once

#include "rwtypes.h"
#include "rwerror.h"
#include "rwlist.h"
#include "rwos.h"
#include "rwdevice.h"
#include "rwengine.h"
#include "rwmem.h"
#include "rwplugin.h"
