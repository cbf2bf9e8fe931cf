// Shifts a picture in place by a number of pixels, optionally bringing what falls off one edge
// back in at the opposite edge.
#pragma once

#include <cstdint>

class QImage;

enum ScrollDirection : uint8_t { sdLeft = 0, sdRight = 1, sdUp = 2, sdDown = 3 };

// Without wrap the strip that is uncovered at the opposite edge turns black.
void ScrollBitmap(QImage &bitmap, uint8_t direction, int32_t amount, bool wrap);
