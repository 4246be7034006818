#include "AnalogLookAndFeel.h"
