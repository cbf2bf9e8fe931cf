// Which SoundFont MIDI songs are rendered with: the environment's choice, else the preferred file,
// else the first SoundFont by name in each folder in turn. Files that are not SoundFonts never
// count, whatever their name.
#include "scoped_environment.h"
#include "source/soundfont_locator.h"
#include "temp_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each SoundFont these tests make is a symlink to this file; SetUp stops the test if it is absent.
const std::filesystem::path kRealSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class SoundFontSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kRealSoundFont));
        // Clears the variable so the caller's own setting cannot steer the search.
        environment_.unset("VELMORINTH_SOUNDFONT");
        for (const char *folder : {"first", "second"})
            std::filesystem::create_directory(dir_.file(folder));
    }
    std::string soundFont(const std::string &relative) {
        auto path = dir_.file(relative);
        std::filesystem::create_symlink(kRealSoundFont, path);
        return path.string();
    }
    // A WAVE header under a SoundFont name: the search must judge by the contents, not the name.
    std::string impostor(const std::string &relative) {
        auto path = dir_.file(relative);
        writeBytes(path, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
        return path.string();
    }
    // The preferred file, then the folders in the order they are searched.
    engine::SoundFontPlaces places() const {
        return {dir_.file("preferred.sf2").string(),
                {dir_.file("first").string(), dir_.file("second").string()}};
    }
    TempDir dir_;
    ScopedEnvironment environment_;
};

TEST_F(SoundFontSearch, PreferredFileComesFirst) {
    std::string preferred = soundFont("preferred.sf2");
    soundFont("first/a.sf2");
    EXPECT_EQ(engine::locateSoundFont(places()), preferred);
}

TEST_F(SoundFontSearch, ThenTheFirstRealSoundFontByNameFolderByFolder) {
    impostor("preferred.sf2");
    impostor("first/a.sf2");
    // a.sf2 sorts first but is not a SoundFont, so m.SF2 wins over z.sf2 and over the second
    // folder; the upper-case extension still counts.
    std::string expected = soundFont("first/m.SF2");
    soundFont("first/z.sf2");
    soundFont("second/0.sf2");
    EXPECT_EQ(engine::locateSoundFont(places()), expected);

    std::filesystem::remove(expected);
    std::filesystem::remove(dir_.file("first/z.sf2"));
    // With both real files of the first folder gone, the search moves on to the second.
    EXPECT_EQ(engine::locateSoundFont(places()), dir_.file("second/0.sf2").string());
}

TEST_F(SoundFontSearch, NothingFoundGivesAnEmptyName) {
    impostor("first/fake.sf2");
    EXPECT_EQ(engine::locateSoundFont(places()), "");
}

TEST_F(SoundFontSearch, EnvironmentChoiceWinsAndIsNotReplacedWhenUnusable) {
    soundFont("preferred.sf2");
    std::string chosen = soundFont("chosen.sf2");
    environment_.set("VELMORINTH_SOUNDFONT", chosen);
    EXPECT_EQ(engine::locateSoundFont(places()), chosen);
    environment_.set("VELMORINTH_SOUNDFONT", impostor("bad.sf2"));
    // An unusable environment choice gives an empty name, although preferred.sf2 is valid.
    EXPECT_EQ(engine::locateSoundFont(places()), "");
}

} // namespace
