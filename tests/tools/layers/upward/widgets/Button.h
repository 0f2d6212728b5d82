// A widget that reaches up into the screen framework: the folder check must refuse it.
#pragma once

#include "data/Obj.h"
#include "ui/Screen.h"
