// How a fuzz input becomes a file for the loaders, shared by the fuzz harness and the regression
// test so both exercise a saved input in exactly the same way.
//
// The first byte picks the file name's extension (FFmpeg's probing weighs it); the rest is the
// file's content.
#pragma once

#include "source/loaders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzzinput {

inline constexpr const char *kExtensions[] = {".mod", ".s3m", ".xm",  ".it",   ".mid",
                                              ".rmi", ".sgt", ".wav", ".mp2",  ".mp3",
                                              ".ogg", ".wma", ".asf", ".flac", ".bin"};
inline constexpr std::size_t kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

struct Input {
    const char *extension;
    const std::uint8_t *content;
    std::size_t size;
};

inline Input split(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return {".bin", data, 0};
    return {kExtensions[data[0] % kExtensionCount], data + 1, size - 1};
}

// Writes the content to `stem` + extension. Returns the path, or "" if it could not be written.
inline std::string writeInput(const std::string &stem, const Input &input) {
    std::string path = stem + input.extension;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {};
    bool written = input.size == 0 || std::fwrite(input.content, 1, input.size, file) == input.size;
    bool closed = std::fclose(file) == 0;
    return written && closed ? path : std::string();
}

struct Outcome {
    int songError = 0;
    int streamError = 0;
    bool nonFinite = false; // a sample was NaN or infinite
};

// Renders at most `maxFrames` of a producer, then rewinds it and renders one chunk more.
inline bool renderSome(engine::Producer &producer, std::size_t maxFrames) {
    std::vector<float> buffer(2 * 4096);
    bool finite = true;
    auto take = [&](std::size_t frames) {
        std::size_t got = producer.render(buffer.data(), frames);
        for (std::size_t i = 0; i < 2 * got; ++i)
            finite = finite && std::isfinite(buffer[i]);
        return got;
    };
    for (std::size_t done = 0; done < maxFrames;) {
        std::size_t got = take(4096);
        if (got == 0) break;
        done += got;
    }
    if (producer.rewind()) take(4096);
    return finite;
}

// Offers the file to both loaders, as the player does, and renders a little of what opens.
inline Outcome exercise(const std::string &path, std::size_t maxFrames) {
    Outcome outcome;
    engine::LoadResult song = engine::loadSong(path.c_str(), 44100);
    outcome.songError = song.error;
    if (song.producer && !renderSome(*song.producer, maxFrames)) outcome.nonFinite = true;
    engine::LoadResult stream = engine::openStream(path.c_str());
    outcome.streamError = stream.error;
    if (stream.producer && !renderSome(*stream.producer, maxFrames)) outcome.nonFinite = true;
    return outcome;
}

} // namespace fuzzinput
