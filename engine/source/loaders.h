// Opening files as songs or streams. Runs on the control thread; never on the audio thread. A file
// that cannot be opened throws a Failure naming why (common/failure.h).
#pragma once

#include "source/producer.h"

#include <memory>

namespace engine {

// Opens a module (everything libopenmpt reads) or a MIDI / RIFF-MIDI file as a song rendered at
// `renderRate`. A file that is not a song (an empty one included, and DirectMusic segments, which
// this engine cannot play) is refused quickly with Fault::UnknownFormat and no side effect; a
// damaged song with Fault::DamagedFile; a song too large to hold with Fault::OutOfMemory; a MIDI
// file when no SoundFont is found with Fault::NoSynthesizer; a render rate outside 8000..96000 Hz
// with Fault::BadArgument. Any path with no readable file behind it (missing, a directory) gives
// Fault::FileMissing.
std::unique_ptr<Producer> loadSong(const char *path, int renderRate);

// Opens an audio file (WAV, MP2/MP3, Ogg, WMA/ASF, FLAC, Opus...) as a stream decoded at its own
// rate. A file whose format is not made out gives Fault::UnknownFormat; an empty file, or one
// whose header is known but cannot be read through, Fault::DamagedFile; paths as for loadSong.
std::unique_ptr<Producer> openStream(const char *path);

} // namespace engine
