/*
 * Wraps one ALSA simple-mixer handle. open() attaches it to a device, registers the simple element
 * layer, loads the elements, then findMasterVolume picks one element and works out its range.
 * After that, volume() and setVolume() convert between raw values and reported values by adding or
 * subtracting shift_, clamped to rawMin_..rawMax_. When no element was chosen, volume() gives
 * nullopt and setVolume() gives false.
 */
#include "alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>

namespace {
bool isMaster(snd_mixer_elem_t *elem) {
    return std::strcmp(snd_mixer_selem_get_name(elem), "Master") == 0;
}

bool hasUsablePlaybackVolume(snd_mixer_elem_t *elem) {
    return snd_mixer_selem_is_active(elem) && snd_mixer_selem_has_playback_volume(elem);
}
} // namespace

std::unique_ptr<AlsaMixer> AlsaMixer::open(const std::string &device) {
    snd_mixer_t *handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0) return nullptr;
    // From here on the wrapper owns the handle and closes it on every path.
    std::unique_ptr<AlsaMixer> mixer(new AlsaMixer(handle));
    if (snd_mixer_attach(handle, device.c_str()) < 0) return nullptr;
    // Registration comes before load so that the loaded elements can be used through the
    // snd_mixer_selem calls below.
    if (snd_mixer_selem_register(handle, nullptr, nullptr) < 0) return nullptr;
    if (snd_mixer_load(handle) < 0) return nullptr;
    mixer->findMasterVolume();
    return mixer;
}

AlsaMixer::AlsaMixer(snd_mixer_t *handle) : handle_(handle) {}

AlsaMixer::~AlsaMixer() {
    snd_mixer_close(handle_);
}

void AlsaMixer::findMasterVolume() {
    snd_mixer_elem_t *fallback = nullptr;
    // Walks every element once. A usable "Master" ends the search at once; otherwise the first
    // usable element seen is kept as the fallback.
    for (auto *elem = snd_mixer_first_elem(handle_); elem; elem = snd_mixer_elem_next(elem)) {
        if (!hasUsablePlaybackVolume(elem)) continue;
        if (isMaster(elem)) {
            master_ = elem;
            break;
        }
        if (!fallback) fallback = elem;
    }
    if (!master_) master_ = fallback;
    if (!master_) return;
    // A range that cannot be read, or whose top is below its bottom, leaves no element, so
    // hasMasterVolume() turns false.
    if (snd_mixer_selem_get_playback_volume_range(master_, &rawMin_, &rawMax_) < 0 ||
        rawMax_ < rawMin_) {
        master_ = nullptr;
        return;
    }
    // Example: a raw range of -100..50 gives shift_ 100 and a reported range of 0..150; a range
    // starting at 0 or above keeps shift_ 0.
    shift_ = rawMin_ < 0 ? -rawMin_ : 0;
    // Caps the top so rawMax_ + shift_ stays within INT32_MAX and fits the uint32 results. The
    // minimum is then pulled down to the cap if it lay above it.
    rawMax_ = std::min<long>(rawMax_, INT32_MAX - shift_);
    rawMin_ = std::min(rawMin_, rawMax_);
}

uint32_t AlsaMixer::minimum() const {
    return static_cast<uint32_t>(rawMin_ + shift_);
}

uint32_t AlsaMixer::maximum() const {
    return static_cast<uint32_t>(rawMax_ + shift_);
}

std::optional<uint32_t> AlsaMixer::volume() {
    if (!master_) return std::nullopt;
    // Delivers the changes other programs made since the load into the element.
    snd_mixer_handle_events(handle_);
    std::optional<long> loudest;
    // Reads each channel the element has and keeps the highest value. Channels that fail to read
    // are skipped; if none reads, the result is nullopt.
    for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(ch);
        if (!snd_mixer_selem_has_playback_channel(master_, channel)) continue;
        long value = 0;
        if (snd_mixer_selem_get_playback_volume(master_, channel, &value) < 0) continue;
        loudest = std::max(loudest.value_or(value), value);
    }
    if (!loudest) return std::nullopt;
    // Clamped because a channel can sit outside the cached range; e.g. raw -120 with range
    // -100..50 reports 0.
    return static_cast<uint32_t>(std::clamp(*loudest, rawMin_, rawMax_) + shift_);
}

bool AlsaMixer::setVolume(uint32_t value) {
    if (!master_) return false;
    // The inverse of volume(): with shift_ 100, value 150 becomes raw 50, and anything above 150
    // clamps to rawMax_.
    const long raw = std::clamp(static_cast<long>(value) - shift_, rawMin_, rawMax_);
    return snd_mixer_selem_set_playback_volume_all(master_, raw) >= 0;
}
