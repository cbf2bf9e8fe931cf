// The wave-volume scale (0 .. 65535 for each side) against a sound server's stream volume
// (0 .. PA_VOLUME_NORM = 100 % for each channel), and the two sides of a stream of any layout.
#pragma once

#include "output/audio_output.h"

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <optional>

namespace engine {

// A stream's volume per side, in the server's steps (may lie above 100 %).
struct SideVolumes {
    pa_volume_t left = PA_VOLUME_NORM;
    pa_volume_t right = PA_VOLUME_NORM;
    friend bool operator==(const SideVolumes &, const SideVolumes &) = default;
};

// 0 .. 65535 onto 0 .. PA_VOLUME_NORM linearly, to the nearest step.
pa_volume_t serverVolumeFor(uint16_t level);
// Back to the nearest level; anything from 100 % up is the top of the scale.
uint16_t levelFor(pa_volume_t volume);

SideVolumes serverVolumesFor(StereoVolume levels);
StereoVolume levelsFor(SideVolumes volumes);

// Each side is the mean of the channels on it; a side without channels of its own takes those in
// the middle (centre, mono, LFE ...), and a layout with neither takes all. Nothing when the volume
// is not valid for the map.
std::optional<SideVolumes> sidesOf(const pa_cvolume &volume, const pa_channel_map &map);
// Every left channel at `sides.left`, every right one at `sides.right`, the others at their mean.
pa_cvolume volumeFor(const pa_channel_map &map, SideVolumes sides);

} // namespace engine
