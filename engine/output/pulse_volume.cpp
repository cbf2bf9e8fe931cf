/*
 * Converts between the program's 16-bit per-side levels and the server's volumes, and folds a
 * volume of any channel layout into a left and a right value and spreads one back, choosing each
 * channel's side by its position.
 */
#include "output/pulse_volume.h"

#include <array>
#include <cstdint>

namespace engine {
namespace {

constexpr uint64_t kTop = 65535;

enum class Side { Left, Right, Middle };

// Positions not listed here, such as centre or mono, count as Middle.
Side sideOf(pa_channel_position_t position) {
    switch (position) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
        return Side::Left;
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
        return Side::Right;
    default:
        return Side::Middle;
    }
}

struct Sum {
    uint64_t total = 0;
    unsigned count = 0;
    void add(pa_volume_t volume) {
        total += volume;
        ++count;
    }
    // Rounds to nearest: a total of 5 over 2 channels gives 3.
    pa_volume_t mean() const { return static_cast<pa_volume_t>((total + count / 2) / count); }
};

} // namespace

// Level 65535 maps to exactly PA_VOLUME_NORM and level 0 to 0, with rounding to nearest in
// between.
pa_volume_t serverVolumeFor(uint16_t level) {
    return static_cast<pa_volume_t>((uint64_t{level} * PA_VOLUME_NORM * 2 + kTop) / (2 * kTop));
}

uint16_t levelFor(pa_volume_t volume) {
    // Volumes above normal, which the server allows, still read as the top level.
    if (volume >= PA_VOLUME_NORM) return static_cast<uint16_t>(kTop);
    return static_cast<uint16_t>((uint64_t{volume} * kTop * 2 + PA_VOLUME_NORM) /
                                 (2 * uint64_t{PA_VOLUME_NORM}));
}

SideVolumes serverVolumesFor(StereoVolume levels) {
    return {serverVolumeFor(levels.left), serverVolumeFor(levels.right)};
}

StereoVolume levelsFor(SideVolumes volumes) {
    return {levelFor(volumes.left), levelFor(volumes.right)};
}

// Each side is the mean of its own channels. A side with none takes the mean of the middle
// channels, then of every channel, so a mono stream gives both sides its one value.
std::optional<SideVolumes> sidesOf(const pa_cvolume &volume, const pa_channel_map &map) {
    if (!pa_cvolume_valid(&volume) || !pa_channel_map_valid(&map) ||
        volume.channels != map.channels) {
        return std::nullopt;
    }
    std::array<Sum, 3> sums;
    Sum all;
    for (unsigned c = 0; c < volume.channels; ++c) {
        sums[static_cast<size_t>(sideOf(map.map[c]))].add(volume.values[c]);
        all.add(volume.values[c]);
    }
    const Sum &middle = sums[static_cast<size_t>(Side::Middle)];
    const auto side = [&](Side s) {
        const Sum &own = sums[static_cast<size_t>(s)];
        return own.count ? own.mean() : middle.count ? middle.mean() : all.mean();
    };
    return SideVolumes{side(Side::Left), side(Side::Right)};
}

pa_cvolume volumeFor(const pa_channel_map &map, SideVolumes sides) {
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = map.channels;
    // Middle channels get the rounded mean of both sides: left 100 and right 201 give 151.
    const auto middle =
        static_cast<pa_volume_t>((uint64_t{sides.left} + uint64_t{sides.right} + 1) / 2);
    for (unsigned c = 0; c < map.channels; ++c) {
        switch (sideOf(map.map[c])) {
        case Side::Left:
            volume.values[c] = sides.left;
            break;
        case Side::Right:
            volume.values[c] = sides.right;
            break;
        case Side::Middle:
            volume.values[c] = middle;
            break;
        }
    }
    return volume;
}

} // namespace engine
