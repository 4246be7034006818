#pragma once

// The front panel's controls and indicators. Controls talk to the processor only
// through its parameter state; indicators are fed by the panel's animation step.
// One header per widget; this one brings them all, with the look and feel.

#include "AnalogLookAndFeel.h"

#include "BandDisplay.h"
#include "SpectrumTrace.h"
#include "SlotSwitch.h"
#include "SwitchPositions.h"
#include "Knob.h"
#include "Lamp.h"
#include "Nixie.h"
#include "ProgramBox.h"
#include "ToggleSwitch.h"
#include "VUMeter.h"
