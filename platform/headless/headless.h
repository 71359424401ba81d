// The headless window system: frames on a virtual clock, events fed by the caller.
#pragma once

#include "platform/forms.h"
