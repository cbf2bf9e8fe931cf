// The effect sections of the settings image: raw control positions kept by the panels, copied
// byte for byte into the snapshot file at close. Each section opens with the "On" flag and seven
// zero bytes, so its doubles start at offset 8; the layouts are part of the file format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct EqSection {
    std::uint8_t Enabled;
    std::uint8_t Padding[7];
    double Gain[10];      // Eqtb1 .. Eqtb10, tenths of a decibel
    double Bandwidth[10]; // EqSpin1 .. EqSpin10, semitones
};

struct GargleSection {
    std::uint8_t Enabled;
    std::uint8_t Padding[7];
    double RateHz;
    double WaveShape;
};

// Chorus and flanger share one layout.
struct ChorusSection {
    std::uint8_t Enabled;
    std::uint8_t Padding[7];
    double WetDryMix;
    double Depth;
    double FeedBack;
    double Frequency;
    double Waveform;
    double Delay;
    double Phase;
};
using FlangerSection = ChorusSection;

struct EchoSection {
    std::uint8_t Enabled;
    std::uint8_t Padding[7];
    double WetDryMix;
    double FeedBack;
    double LeftDelay;
    double RightDelay;
    double PanDelay;
};

struct ReverbSection {
    std::uint8_t Enabled;
    std::uint8_t Padding[7];
    double Room;
    double RoomHF;
    double RoomRolloffFactor;
    double DecayTime;
    double DecayHFRatio;
    double Reflections;
    double ReflectionsDelay;
    double Reverb;
    double ReverbDelay;
    double Diffusion;
    double Density;
    double HFReference;
};

static_assert(std::is_standard_layout_v<EqSection> && std::is_trivially_copyable_v<EqSection>);
static_assert(sizeof(EqSection) == 168);
static_assert(offsetof(EqSection, Enabled) == 0 && offsetof(EqSection, Gain) == 8);
static_assert(offsetof(EqSection, Bandwidth) == 88);

static_assert(std::is_standard_layout_v<GargleSection>);
static_assert(std::is_trivially_copyable_v<GargleSection>);
static_assert(sizeof(GargleSection) == 24);
static_assert(offsetof(GargleSection, RateHz) == 8 && offsetof(GargleSection, WaveShape) == 16);

static_assert(std::is_standard_layout_v<ChorusSection>);
static_assert(std::is_trivially_copyable_v<ChorusSection>);
static_assert(sizeof(ChorusSection) == 64);
static_assert(offsetof(ChorusSection, WetDryMix) == 8);
static_assert(offsetof(ChorusSection, Depth) == 16);
static_assert(offsetof(ChorusSection, FeedBack) == 24);
static_assert(offsetof(ChorusSection, Frequency) == 32);
static_assert(offsetof(ChorusSection, Waveform) == 40);
static_assert(offsetof(ChorusSection, Delay) == 48);
static_assert(offsetof(ChorusSection, Phase) == 56);

static_assert(std::is_standard_layout_v<EchoSection> && std::is_trivially_copyable_v<EchoSection>);
static_assert(sizeof(EchoSection) == 48);
static_assert(offsetof(EchoSection, WetDryMix) == 8 && offsetof(EchoSection, FeedBack) == 16);
static_assert(offsetof(EchoSection, LeftDelay) == 24 && offsetof(EchoSection, RightDelay) == 32);
static_assert(offsetof(EchoSection, PanDelay) == 40);

static_assert(std::is_standard_layout_v<ReverbSection>);
static_assert(std::is_trivially_copyable_v<ReverbSection>);
static_assert(sizeof(ReverbSection) == 104);
static_assert(offsetof(ReverbSection, Room) == 8 && offsetof(ReverbSection, RoomHF) == 16);
static_assert(offsetof(ReverbSection, RoomRolloffFactor) == 24);
static_assert(offsetof(ReverbSection, DecayTime) == 32);
static_assert(offsetof(ReverbSection, DecayHFRatio) == 40);
static_assert(offsetof(ReverbSection, Reflections) == 48);
static_assert(offsetof(ReverbSection, ReflectionsDelay) == 56);
static_assert(offsetof(ReverbSection, Reverb) == 64);
static_assert(offsetof(ReverbSection, ReverbDelay) == 72);
static_assert(offsetof(ReverbSection, Diffusion) == 80);
static_assert(offsetof(ReverbSection, Density) == 88);
static_assert(offsetof(ReverbSection, HFReference) == 96);

// Written by the panel handlers (doubles) and by the chain rebuild (Enabled); zero at start.
extern EqSection EqSettings;
extern ChorusSection ChorusSettings;
extern FlangerSection FlangerSettings;
extern EchoSection EchoSettings;
extern GargleSection GargleSettings;
extern ReverbSection ReverbSettings;
