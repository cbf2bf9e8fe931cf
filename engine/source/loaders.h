// Opening files as songs or streams. Runs on the control thread; never on the audio thread.
#pragma once

#include "source/producer.h"

#include <memory>

namespace engine {

struct LoadResult {
    std::unique_ptr<Producer> producer; // null on failure
    int error = 0;                      // an FMOD_ERR_* code when producer is null
};

// Opens a module (everything libopenmpt reads) or a MIDI / RIFF-MIDI file as a song rendered at
// `renderRate`. A file that is not a song is refused quickly with FMOD_ERR_FILE_FORMAT and no side
// effect; a missing file with FMOD_ERR_FILE_NOTFOUND; a damaged song with FMOD_ERR_FILE_BAD.
LoadResult loadSong(const char *path, int renderRate);

// Opens an audio file (WAV, MP2/MP3, Ogg, WMA/ASF, FLAC, Opus...) as a stream decoded at its own
// rate. Errors as for loadSong.
LoadResult openStream(const char *path);

} // namespace engine
