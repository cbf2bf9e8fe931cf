// How the engine reports a failure inside itself: it throws a Failure naming what went wrong. Only
// the C interface (api/) turns that into an error code for the program; std::bad_alloc counts as
// Fault::OutOfMemory there. Never thrown on the audio thread.
#pragma once

#include <exception>

namespace engine {

enum class Fault {
    BadArgument,    // a value the call does not take, or a handle or channel that is not live
    AfterStart,     // a set-up call made once the engine runs
    NotStarted,     // a call that needs the engine running
    NoOutput,       // no output device could be opened, or the sound server does not answer
    NoSynthesizer,  // a song that needs a synthesizer which cannot be set up (no SoundFont)
    NoFreeChannel,  // every channel that could take the sound is busy
    FileMissing,    // no readable file at the path
    UnknownFormat,  // a file no loader makes out
    DamagedFile,    // a known format that cannot be read through, or a read that failed
    OutOfMemory,    // memory or another resource of the system ran out
    PlaybackFailed, // a sound could not be started for another reason
};

class Failure final : public std::exception {
  public:
    explicit Failure(Fault fault) noexcept : fault_(fault) {}
    Fault fault() const noexcept { return fault_; }
    const char *what() const noexcept override { return describe(fault_); }

    static constexpr const char *describe(Fault fault) noexcept {
        switch (fault) {
        case Fault::BadArgument:
            return "bad argument";
        case Fault::AfterStart:
            return "not allowed once started";
        case Fault::NotStarted:
            return "not started";
        case Fault::NoOutput:
            return "no output device";
        case Fault::NoSynthesizer:
            return "no synthesizer";
        case Fault::NoFreeChannel:
            return "no free channel";
        case Fault::FileMissing:
            return "file missing";
        case Fault::UnknownFormat:
            return "unknown format";
        case Fault::DamagedFile:
            return "damaged file";
        case Fault::OutOfMemory:
            return "out of memory";
        case Fault::PlaybackFailed:
            return "playback failed";
        }
        return "failure";
    }

  private:
    Fault fault_;
};

// Throws when `condition` does not hold.
inline void require(bool condition, Fault fault) {
    if (!condition) throw Failure(fault);
}

} // namespace engine
