// A song or a stream as the program holds it, from load to release. Both are the same record with
// the same life: loaded (its material opened once, to refuse a bad file at once), played (a voice
// on a channel, from the start of the material), stopped, played again from the start with a
// freshly opened producer, and released. What differs between a song and a stream sits behind the
// Producer it opens (a decoder, a module or MIDI renderer) and in the channels it plays on.
#pragma once

#include "source/producer.h"

#include <functional>
#include <memory>

namespace engine {

class Voice;

struct Playable {
    // Streams play on the channels the program addresses, songs on channels of their own.
    enum class Kind { Song, Stream };
    // A producer at the start of the material; throws a Failure when it cannot be opened.
    using Opener = std::function<std::unique_ptr<Producer>()>;

    Kind kind = Kind::Stream;
    Opener open;
    bool loop = false;
    std::unique_ptr<Producer> unplayed; // opened at load, taken by the first play
    std::shared_ptr<Voice> voice;       // the voice of the last play, until stopped
    int slot = -1;                      // where that voice plays
};

} // namespace engine
