// The settings sections after a run with nothing touched, and the value labels under two locales.
#include "rack_fixture.h"

using namespace rack_test;

TEST_F(RackTest, AnUntouchedRunRecordsTheStartPositionsOfEveryPanel) {
    // With no panel touched, this change handler writes every section from its start position.
    // Each expected size is 8 leading bytes plus 8 per value. For example, echo's five values give
    // 8 + 5*8 = 48 bytes and reverb's twelve give 8 + 12*8 = 104.
    rack.OnChange(nullptr);

    // The equaliser section holds twenty values, ten zeros followed by ten at 12.0. That is 8 +
    // 20*8 = 168 bytes.
    std::vector<double> eq(10, 0.0);
    eq.insert(eq.end(), 10, 12.0);
    EXPECT_EQ(bytesOf(EqSettings), sectionBytes<168>(0, eq));
    // Chorus and flanger start from the same seven positions, so their 64-byte sections must match
    // byte for byte.
    EXPECT_EQ(bytesOf(ChorusSettings), sectionBytes<64>(0, {0, 250, 0, 0, 1, 0, 2}));
    EXPECT_EQ(bytesOf(FlangerSettings), sectionBytes<64>(0, {0, 250, 0, 0, 1, 0, 2}));
    EXPECT_EQ(bytesOf(EchoSettings), sectionBytes<48>(0, {0, 0, 333, 333, 0}));
    EXPECT_EQ(bytesOf(GargleSettings), sectionBytes<24>(0, {1, 0}));
    EXPECT_EQ(bytesOf(ReverbSettings),
              sectionBytes<104>(0, {-1000, 0, 0, 149, 830, -2602, 7, 200, 11, 1000, 1000, 5000}));
}

TEST_F(RackTest, EnabledFlagsAreOneByteAndThePaddingStaysZero) {
    // Each enable box starts unchecked, as the first test's zero first byte shows, so one click
    // turns every panel on.
    for (QCheckBox *box :
         {rack.EqOn, rack.ChorusOn, rack.FlangerOn, rack.EchoOn, rack.GargleOn, rack.ReverbOn})
        box->click();
    const std::vector<std::vector<unsigned char>> sections = {
        bytesOf(EqSettings),   bytesOf(ChorusSettings), bytesOf(FlangerSettings),
        bytesOf(EchoSettings), bytesOf(GargleSettings), bytesOf(ReverbSettings)};
    for (const auto &bytes : sections) {
        // The enabled flag takes a single byte at offset 0, set to 1. Bytes 1 to 7 must stay zero,
        // so whole-section byte comparisons never see leftover padding.
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 1, bytes.begin() + 8),
                  std::vector<unsigned char>(7, 0));
    }
}

namespace {

// Gives the expected text of each fractional label under one locale. Whole-number labels are
// expected to read the same in every locale.
struct LocaleCase {
    QLocale locale;
    const char *decayTime;
    const char *hfRatio;
    const char *reflectionsDelay;
    const char *reverbDelay;
    const char *eqHalf;
};

class LocaleTest : public RackTest, public ::testing::WithParamInterface<LocaleCase> {};

} // namespace

TEST_P(LocaleTest, LabelsUseTheDecimalSeparatorAndNothingElseOfTheLocale) {
    const LocaleScope scope(GetParam().locale);
    // These values make the locale visible if it leaks. 20000 could gain digit grouping, and -9999
    // could gain a locale-specific minus sign.
    rack.ReverbHFReference->setValue(20000);
    rack.ReverbRoom->setValue(-9999);
    // An equaliser position of 5 is shown in tenths: 5 becomes "0.5", or "0,5" under a comma
    // locale.
    rack.Eqtb[0]->setValue(5);
    rack.OnChange(nullptr);

    EXPECT_EQ(text(rack.ReverbPlbl[3]), GetParam().decayTime);
    EXPECT_EQ(text(rack.ReverbPlbl[4]), GetParam().hfRatio);
    EXPECT_EQ(text(rack.ReverbPlbl[6]), GetParam().reflectionsDelay);
    EXPECT_EQ(text(rack.ReverbPlbl[8]), GetParam().reverbDelay);
    EXPECT_EQ(text(rack.EqPlbl[0]), GetParam().eqHalf);
    // Whole numbers: no separator, no digit grouping, a plain minus.
    EXPECT_EQ(text(rack.ReverbPlbl[9]), "100");
    EXPECT_EQ(text(rack.ReverbPlbl[11]), "20000");
    EXPECT_EQ(text(rack.ReverbPlbl[0]), "-9999");
    EXPECT_EQ(text(rack.KorusPlbl[1]), "25");
    EXPECT_EQ(text(rack.EchoPlbl[2]), "333");
    // What the engine gets does not depend on the locale.
    EXPECT_EQ(callsOf("FSOUND_FX_SetI3DL2Reverb").back(),
              "FSOUND_FX_SetI3DL2Reverb(-1, -9999, 0, 0, 1.49000001, 0.829999983, -2602, "
              "0.00700000022, 200, 0.0109999999, 100, 100, 20000)");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(LocaleCase{QLocale(QLocale::English, QLocale::UnitedStates), "1.49", "0.83",
                                 "0.007", "0.011", "0.5"},
                      LocaleCase{QLocale(QLocale::Hungarian, QLocale::Hungary), "1,49", "0,83",
                                 "0,007", "0,011", "0,5"},
                      LocaleCase{QLocale(QLocale::German, QLocale::Germany), "1,49", "0,83",
                                 "0,007", "0,011", "0,5"}),
    [](const ::testing::TestParamInfo<LocaleCase> &info) {
        // Each instance is named by its language code, so a failure names the locale that produced
        // it.
        return QLocale::languageToCode(info.param.locale.language()).toStdString();
    });
