// The desktop window system on SDL2.
#pragma once

#include "platform/forms.h"
