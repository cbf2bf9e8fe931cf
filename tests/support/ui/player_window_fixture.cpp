/*
 * Gives each test fresh fakes through its members, clears the player's global state, then builds
 * both windows; the destructor destroys the windows, clears their globals and restores the saved
 * default locale.
 */
#include "player_window_fixture.h"

#include "frequency_setting.h"
#include "playback_state.h"
#include "test_application.h"

#include <utility>

PlayerWindowFixture::PlayerWindowFixture() {
    testApplication();
    // Every run of the program starts with nothing loaded.
    SongHandle = nullptr;
    StreamHandle = nullptr;
    StreamChannel = 0;
    IsPlaying = false;
    BaseFrequency = 0;
    FrequencySetting = 0;
}

PlayerWindowFixture::~PlayerWindowFixture() {
    form1.reset();
    form2.reset();
    Form1 = nullptr;
    Form2 = nullptr;
    QLocale::setDefault(savedLocale_);
}

void PlayerWindowFixture::buildWindows() {
    form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    backgroundMessages = std::exchange(boxes.shown, {});
    form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    startup = startPlayerWindow(*form1);
}
