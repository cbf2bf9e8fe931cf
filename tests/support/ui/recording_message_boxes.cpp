/*
 * Prints a recorded message in test failures; any icon but Error prints as "no icon".
 */
#include "recording_message_boxes.h"

void PrintTo(const ShownMessage &message, std::ostream *out) {
    *out << "{\"" << message.text.toStdString() << "\", \"" << message.caption.toStdString()
         << "\", " << (message.icon == MessageBoxes::Icon::Error ? "error" : "no icon") << "}";
}
