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
// `renderRate`. A file that is not a song (an empty one included, and DirectMusic segments, which
// this engine cannot play) is refused quickly with FMOD_ERR_FILE_FORMAT and no side effect; a
// damaged song with FMOD_ERR_FILE_BAD; a MIDI file when no SoundFont is found with FMOD_ERR_INIT;
// a render rate outside 8000..96000 Hz with FMOD_ERR_INVALID_PARAM.
// Any path with no readable file behind it (missing, a directory) gives FMOD_ERR_FILE_NOTFOUND.
LoadResult loadSong(const char *path, int renderRate);

// Opens an audio file (WAV, MP2/MP3, Ogg, WMA/ASF, FLAC, Opus...) as a stream decoded at its own
// rate. A file whose format is not made out gives FMOD_ERR_FILE_FORMAT; an empty file, or one
// whose header is known but cannot be read through, FMOD_ERR_FILE_BAD; paths as for loadSong.
LoadResult openStream(const char *path);

} // namespace engine
