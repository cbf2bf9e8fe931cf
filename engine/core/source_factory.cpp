/*
 * Routes producer creation through function pointers set by setSourceFactories. When a pointer is
 * null, it falls back to the file loaders openStream and loadSong.
 */
#include "core/source_factory.h"

#include "source/loaders.h"

namespace engine {
namespace {
StreamOpener streamOpener = nullptr;
SongLoader songLoader = nullptr;
} // namespace

void setSourceFactories(StreamOpener streams, SongLoader songs) {
    streamOpener = streams;
    songLoader = songs;
}

std::unique_ptr<Producer> openStreamSource(const char *path) {
    return streamOpener ? streamOpener(path) : openStream(path);
}

std::unique_ptr<Producer> loadSongSource(const char *path, int renderRate) {
    return songLoader ? songLoader(path, renderRate) : loadSong(path, renderRate);
}

} // namespace engine
