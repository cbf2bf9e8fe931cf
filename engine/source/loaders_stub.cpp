// Placeholder until the decoders land: refuses every file.
#include "fmodtypes.h"
#include "source/loaders.h"

namespace engine {
LoadResult loadSong(const char *, int) { return {nullptr, FMOD_ERR_FILE_FORMAT}; }
LoadResult openStream(const char *) { return {nullptr, FMOD_ERR_FILE_FORMAT}; }
} // namespace engine
