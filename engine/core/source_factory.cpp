#include "core/source_factory.h"

namespace engine {
namespace {
StreamOpener streamOpener = nullptr;
SongLoader songLoader = nullptr;
} // namespace

void setSourceFactories(StreamOpener streams, SongLoader songs) {
    streamOpener = streams;
    songLoader = songs;
}

LoadResult openStreamSource(const char *path) {
    return streamOpener ? streamOpener(path) : openStream(path);
}

LoadResult loadSongSource(const char *path, int renderRate) {
    return songLoader ? songLoader(path, renderRate) : loadSong(path, renderRate);
}

} // namespace engine
