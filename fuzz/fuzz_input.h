// How a fuzz input becomes a file for the loaders, shared by the fuzz harness and the regression
// test so both exercise a saved input in exactly the same way.
//
// The first byte picks the file name's extension (FFmpeg's probing weighs it); the rest is the
// file's content.
#pragma once

#include "common/failure.h"
#include "source/loaders.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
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
    std::optional<engine::Fault> songRefusal; // why the song loader refused the file
    std::optional<engine::Fault> streamRefusal;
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

// Opens the file with `open`; a refusal is kept in `refusal` and gives null.
template <typename Open>
std::unique_ptr<engine::Producer> attemptOpen(Open &&open, std::optional<engine::Fault> &refusal) {
    try {
        return open();
    } catch (const engine::Failure &failure) {
        refusal = failure.fault();
    } catch (const std::bad_alloc &) {
        refusal = engine::Fault::OutOfMemory;
    }
    return nullptr;
}

// Offers the file to both loaders, as the player does, and renders a little of what opens.
inline Outcome exercise(const std::string &path, std::size_t maxFrames) {
    Outcome outcome;
    auto song =
        attemptOpen([&] { return engine::loadSong(path.c_str(), 44100); }, outcome.songRefusal);
    if (song && !renderSome(*song, maxFrames)) outcome.nonFinite = true;
    auto stream =
        attemptOpen([&] { return engine::openStream(path.c_str()); }, outcome.streamRefusal);
    if (stream && !renderSome(*stream, maxFrames)) outcome.nonFinite = true;
    return outcome;
}

} // namespace fuzzinput
