// The file types the player opens, as MIME types: what the desktop entry's MimeType line, the
// metainfo and MPRIS's SupportedMimeTypes name.
#pragma once

#include <QStringList>

inline QStringList playableMediaTypes() {
    return {
        // Module songs (libopenmpt)
        "audio/x-mod",
        "audio/x-s3m",
        "audio/x-xm",
        "audio/x-it",
        "audio/x-stm",
        "audio/x-mo3",
        "audio/x-mptm",
        // MIDI, also in a RIFF wrapper
        "audio/midi",
        "audio/x-rmid",
        // Streams
        "audio/mpeg",
        "audio/mp2",
        "audio/x-wav",
        "audio/x-w64",
        "audio/x-aiff",
        "audio/basic",
        "audio/ogg",
        "audio/x-vorbis+ogg",
        "audio/x-opus+ogg",
        "audio/x-flac+ogg",
        "audio/flac",
        "audio/x-ms-wma",
        "application/vnd.ms-asf",
    };
}
