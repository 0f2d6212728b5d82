// Every action in one include, for code that builds action chains. Main thread only.
#pragma once

#include "eng/actions/Action.h"
#include "eng/actions/ActionComposite.h"
#include "eng/actions/ActionEase.h"
#include "eng/actions/ActionInstant.h"
#include "eng/actions/ActionInterval.h"
