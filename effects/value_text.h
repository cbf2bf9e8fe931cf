// Texts of the panels' value labels.
#pragma once

#include <QString>

// `value` in the general notation: shortest form up to 15 significant digits, no trailing zeros,
// no separator for whole numbers, the default locale's decimal separator otherwise. No digit
// grouping and no exponent for the magnitudes the panels show (0.001 .. 20000).
QString generalNumberText(double value);
