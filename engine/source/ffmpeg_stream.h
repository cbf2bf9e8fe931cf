// Audio files decoded through FFmpeg: WAV in its many encodings, MPEG audio, Ogg, WMA/ASF, FLAC.
#pragma once

#include "source/producer.h"

#include <memory>

namespace engine {

// Opens `path` as a stream of stereo float frames at the file's own rate (failures as openStream).
std::unique_ptr<Producer> openFfmpegStream(const char *path);

} // namespace engine
