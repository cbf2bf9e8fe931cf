/*
 * Fake system-volume calls: each first logs its name and arguments, then answers from the public
 * scripted fields; setters write back into those fields, and open mixer handles are tracked so
 * that a test sees any left unclosed.
 */
#include "recording_system_volume.h"

#include <algorithm>
#include <cstdio>

namespace testing_support {

namespace {
// Eight uppercase hex digits after 0x, 10 characters plus the terminator, fit in 16.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}
// The first successful mixerOpen prints as h1.
std::string handleText(MixerHandle handle) {
    return "h" + std::to_string(handle);
}
} // namespace

std::vector<std::string> RecordingSystemVolume::callsStartingWith(const std::string &prefix) const {
    std::vector<std::string> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const std::string &call) { return call.rfind(prefix, 0) == 0; });
    return found;
}

void RecordingSystemVolume::log(const std::string &name, std::initializer_list<std::string> args) {
    std::string text = name + "(";
    bool first = true;
    for (const auto &arg : args) {
        // A separator goes before each argument but the first: ("a", {"1", "2"}) logs "a(1, 2)",
        // and no arguments logs "a()".
        text += (first ? "" : ", ") + arg;
        first = false;
    }
    calls.push_back(text + ")");
}

unsigned RecordingSystemVolume::waveOutGetNumDevs() {
    log("waveOutGetNumDevs", {});
    return waveDevices;
}

uint32_t RecordingSystemVolume::waveOutGetDevCaps() {
    log("waveOutGetDevCaps", {});
    // With no wave device the caps read 0, whatever waveCaps holds.
    return waveDevices ? waveCaps : 0;
}

int RecordingSystemVolume::waveOutGetVolume(uint32_t &packed) {
    log("waveOutGetVolume", {});
    if (!waveDevices) return 1;
    packed = packedWaveVolume;
    return 0;
}

int RecordingSystemVolume::waveOutSetVolume(uint32_t packed) {
    log("waveOutSetVolume", {hex(packed)});
    if (!waveDevices) return 1;
    packedWaveVolume = packed;
    return 0;
}

unsigned RecordingSystemVolume::mixerGetNumDevs() {
    log("mixerGetNumDevs", {});
    return mixerDevices;
}

int RecordingSystemVolume::mixerOpen(MixerHandle &handle, unsigned device) {
    log("mixerOpen", {std::to_string(device)});
    // A nonzero openResult is returned as it is, and no mixers gives 1; successful opens hand out
    // 1, 2, 3 in order and record each as open.
    if (!mixerDevices || openResult != 0) return openResult ? openResult : 1;
    handle = nextHandle_++;
    openHandles.push_back(handle);
    return 0;
}

int RecordingSystemVolume::mixerGetLineInfo(uint32_t &id) {
    log("mixerGetLineInfo", {});
    if (lineInfoResult == 0) id = lineId;
    return lineInfoResult;
}

int RecordingSystemVolume::mixerGetLineControls(MixerHandle handle, uint32_t id,
                                                uint32_t controlType, MixerControl &control) {
    log("mixerGetLineControls", {handleText(handle), std::to_string(id), hex(controlType)});
    // On a nonzero result the out-parameter stays untouched.
    if (lineControlsResult == 0) control = masterControl;
    return lineControlsResult;
}

int RecordingSystemVolume::mixerGetControlDetails(MixerHandle handle, uint32_t controlId,
                                                  uint32_t &value) {
    log("mixerGetControlDetails", {handleText(handle), std::to_string(controlId)});
    if (controlDetailsResult == 0) value = masterValue;
    return controlDetailsResult;
}

int RecordingSystemVolume::mixerSetControlDetails(MixerHandle handle, uint32_t controlId,
                                                  uint32_t value) {
    log("mixerSetControlDetails",
        {handleText(handle), std::to_string(controlId), std::to_string(value)});
    // Always succeeds, even for a handle never opened, and a later mixerGetControlDetails reads
    // the value written.
    masterValue = value;
    return 0;
}

int RecordingSystemVolume::mixerClose(MixerHandle handle) {
    log("mixerClose", {handleText(handle)});
    const auto it = std::find(openHandles.begin(), openHandles.end(), handle);
    // Closing an unknown or already closed handle returns 1, so a double close shows.
    if (it == openHandles.end()) return 1;
    openHandles.erase(it);
    return 0;
}

} // namespace testing_support
