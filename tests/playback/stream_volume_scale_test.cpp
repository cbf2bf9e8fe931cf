// The wave-volume scale against a sound server's stream volume: linear, 0 .. 65535 onto
// 0 .. 100 %, and the two sides of streams of any channel layout.
#include "output/pulse_volume.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace engine;

namespace {

// All 65536 levels are walked. Each must come back unchanged through serverVolumeFor and levelFor,
// and the server volumes must never fall as the level rises. The counter is unsigned rather than
// uint16_t so that it can pass 65535 and end the loop.
TEST(StreamVolumeScale, EveryLevelComesBackFromTheServerScaleUnchanged) {
    pa_volume_t previous = 0;
    for (unsigned level = 0; level <= 65535; ++level) {
        const pa_volume_t volume = serverVolumeFor(static_cast<uint16_t>(level));
        ASSERT_EQ(levelFor(volume), level);
        ASSERT_GE(volume, previous) << level;
        previous = volume;
    }
    // The ends fix the scale: level 0 is muted and level 65535 is exactly PA_VOLUME_NORM, the
    // server's 100 %.
    EXPECT_EQ(serverVolumeFor(0), PA_VOLUME_MUTED);
    EXPECT_EQ(serverVolumeFor(65535), PA_VOLUME_NORM);
}

TEST(StreamVolumeScale, ServerVolumesFallOnTheNearestLevelAndClampAtTheTop) {
    const std::pair<pa_volume_t, uint16_t> rows[] = {
        {0, 0},
        {1000, 1000},
        {PA_VOLUME_NORM / 2, 32768}, // 32767.5
        {PA_VOLUME_NORM / 4, 16384}, // 16383.75
        {PA_VOLUME_NORM - 1, 65534},
        {PA_VOLUME_NORM, 65535},
        {PA_VOLUME_NORM + 1, 65535},
        {PA_VOLUME_NORM * 3 / 2, 65535},
        {PA_VOLUME_MAX, 65535},
    };
    for (const auto &[volume, level] : rows)
        EXPECT_EQ(levelFor(volume), level) << volume;
}

// Lays out the positions in the given order. The zero-initialised map starts with no channels and
// counts each position it adds.
pa_channel_map layout(std::initializer_list<pa_channel_position_t> positions) {
    pa_channel_map map{};
    for (pa_channel_position_t position : positions)
        map.map[map.channels++] = position;
    return map;
}

// Builds per-channel volumes in the same way. An empty list gives a volume with zero channels,
// which is the case of no sides below.
pa_cvolume volumes(std::initializer_list<pa_volume_t> values) {
    pa_cvolume volume{};
    for (pa_volume_t value : values)
        volume.values[volume.channels++] = value;
    return volume;
}

// Each expected side is the mean of its channels. In the 5.1 row, left is FL 1000 and RL 3000,
// giving 2000, and right is FR 4000 and RR 6000, giving 5000, while centre and LFE count for
// neither side. Mono feeds both sides. A layout with only right channels gives both sides their
// mean (100 and 300 give 200). Volumes above 100 % are kept as they are.
TEST(StreamVolumeSides, EachSideIsTheMeanOfItsChannels) {
    struct Row {
        const char *name;
        pa_channel_map map;
        pa_cvolume volume;
        SideVolumes sides;
    };
    const Row rows[] = {
        {"stereo",
         layout({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT}),
         volumes({1000, 3000}),
         {1000, 3000}},
        {"mono", layout({PA_CHANNEL_POSITION_MONO}), volumes({5000}), {5000, 5000}},
        {"5.1",
         layout({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                 PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
                 PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT}),
         volumes({1000, 4000, 9000, 9000, 3000, 6000}),
         {2000, 5000}},
        {"above 100 % kept",
         layout({PA_CHANNEL_POSITION_SIDE_LEFT, PA_CHANNEL_POSITION_SIDE_RIGHT}),
         volumes({PA_VOLUME_NORM * 2, 10}),
         {PA_VOLUME_NORM * 2, 10}},
        {"right only",
         layout({PA_CHANNEL_POSITION_FRONT_RIGHT, PA_CHANNEL_POSITION_REAR_RIGHT}),
         volumes({100, 300}),
         {200, 200}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto sides = sidesOf(row.volume, row.map);
        ASSERT_TRUE(sides.has_value());
        EXPECT_EQ(sides->left, row.sides.left);
        EXPECT_EQ(sides->right, row.sides.right);
        // Written back, every channel of a side takes the side's volume, and reads as it.
        const pa_cvolume written = volumeFor(row.map, *sides);
        // The written volume keeps the layout's channel count. Reading it back must yield the same
        // sides, so sidesOf and volumeFor undo each other on every row.
        ASSERT_EQ(written.channels, row.map.channels);
        EXPECT_EQ(sidesOf(written, row.map), sides);
    }
}

// Sides 1000 and 2000 on FL, FR, FC and RL: the left channels FL and RL take 1000, FR takes 2000,
// and the centre takes their mean, 1500.
TEST(StreamVolumeSides, WritingSetsBothHalvesAndTheMiddleToTheirMean) {
    const pa_channel_map surround =
        layout({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_REAR_LEFT});
    const pa_cvolume written = volumeFor(surround, {1000, 2000});
    ASSERT_EQ(written.channels, 4);
    EXPECT_EQ(written.values[0], 1000u);
    EXPECT_EQ(written.values[1], 2000u);
    EXPECT_EQ(written.values[2], 1500u);
    EXPECT_EQ(written.values[3], 1000u);
}

// There are no sides when the channel count differs from the map's, when a channel holds
// PA_VOLUME_INVALID, or when there are no channels at all.
TEST(StreamVolumeSides, AVolumeThatDoesNotFitTheLayoutHasNoSides) {
    const pa_channel_map stereo =
        layout({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT});
    EXPECT_FALSE(sidesOf(volumes({1000}), stereo));
    EXPECT_FALSE(sidesOf(volumes({1000, PA_VOLUME_INVALID}), stereo));
    EXPECT_FALSE(sidesOf(volumes({}), layout({})));
}

} // namespace
