// Where the session gets its songs and streams from: the file loaders, unless a test puts its own
// in their place (synthetic material with exactly known samples). Failures as in source/loaders.h.
#pragma once

#include "source/producer.h"

#include <memory>

namespace engine {

using StreamOpener = std::unique_ptr<Producer> (*)(const char *path);
using SongLoader = std::unique_ptr<Producer> (*)(const char *path, int renderRate);

// nullptr brings back the file loaders. Call only while no other engine call is running.
void setSourceFactories(StreamOpener streams, SongLoader songs);

std::unique_ptr<Producer> openStreamSource(const char *path);
std::unique_ptr<Producer> loadSongSource(const char *path, int renderRate);

} // namespace engine
