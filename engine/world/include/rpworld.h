// Everything a program needs of the world plugin.
#pragma once

#include "rwcore.h"
#include "rpworlderror.h"
#include "rpmaterial.h"
#include "rpmatlist.h"
#include "rpmesh.h"
#include "rpworldpipe.h"
#include "rpclump.h"
#include "rplight.h"
#include "rpworldobj.h"
