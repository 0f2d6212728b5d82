// A screen using a widget below it, which is allowed.
#pragma once

#include "widgets/Button.h"
