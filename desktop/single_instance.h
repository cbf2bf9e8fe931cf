// One player at a time: the first player holds the MPRIS bus name; a later start hands its file to
// that player over the session bus and ends.
#pragma once

#include <QString>

#include <optional>

class SessionBus;

// Asks the running player to load and play `file` (when given) and to come to the front. False
// when it does not answer; the caller then runs on its own.
bool handOverToRunningPlayer(SessionBus &bus, const std::optional<QString> &file);
