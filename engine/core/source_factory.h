// Where the engine gets its songs and streams from: the file loaders, unless a test puts its own
// in their place (synthetic material with exactly known samples).
#pragma once

#include "source/loaders.h"

namespace engine {

using StreamOpener = LoadResult (*)(const char *path);
using SongLoader = LoadResult (*)(const char *path, int renderRate);

// nullptr brings back the file loaders. Call only while no other engine call is running.
void setSourceFactories(StreamOpener streams, SongLoader songs);

LoadResult openStreamSource(const char *path);
LoadResult loadSongSource(const char *path, int renderRate);

} // namespace engine
