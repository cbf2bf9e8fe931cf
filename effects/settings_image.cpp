/*
 * Defines the six sections, Enabled included, zero-filled until first written.
 */
#include "settings_image.h"

EqSection EqSettings = {};
ChorusSection ChorusSettings = {};
FlangerSection FlangerSettings = {};
EchoSection EchoSettings = {};
GargleSection GargleSettings = {};
ReverbSection ReverbSettings = {};
