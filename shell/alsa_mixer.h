// One opened ALSA mixer and its main playback volume element. The element's raw volume range is
// used as it is; a range that starts below zero is shifted up to start at 0, and a range too
// wide for a slider is cut at the largest signed 32-bit value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _snd_mixer;
struct _snd_mixer_elem;

class AlsaMixer {
  public:
    // Opens and loads the mixer of `device` (an ALSA ctl name such as "default"); empty when the
    // device has no mixer that can be opened.
    static std::unique_ptr<AlsaMixer> open(const std::string &device);
    ~AlsaMixer();
    AlsaMixer(const AlsaMixer &) = delete;
    AlsaMixer &operator=(const AlsaMixer &) = delete;

    // Whether a playback volume was found: the "Master" element, else the first element that has
    // a playback volume.
    bool hasMasterVolume() const { return master_ != nullptr; }
    uint32_t minimum() const;
    uint32_t maximum() const;
    // The louder channel's volume; picks up changes made elsewhere since the mixer was loaded.
    std::optional<uint32_t> volume();
    // Sets every channel; values outside the bounds are clamped to them.
    bool setVolume(uint32_t value);

  private:
    explicit AlsaMixer(_snd_mixer *handle);
    void findMasterVolume();

    _snd_mixer *handle_;
    _snd_mixer_elem *master_ = nullptr;
    long rawMin_ = 0;
    long rawMax_ = 0;
    // Added to a raw value to get the value this class reports.
    long shift_ = 0;
};
