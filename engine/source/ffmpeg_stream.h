// Audio files decoded through FFmpeg: WAV in its many encodings, MPEG audio, Ogg, WMA/ASF, FLAC.
#pragma once

#include "source/loaders.h"

namespace engine {

// Opens `path` as a stream of stereo float frames at the file's own rate.
LoadResult openFfmpegStream(const char *path);

} // namespace engine
