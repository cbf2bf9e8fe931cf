// MPRIS2 through the player window, with the recording engine and a recording session bus: what
// the desktop's requests do to the engine and the window, what the properties say, and which
// PropertiesChanged signals go out.
#include "desktop_names.h"
#include "effects_rack.h"
#include "fmoderrors.h"
#include "media_player_service.h"
#include "mpris_adaptors.h"
#include "playback_state.h"
#include "player_window_fixture.h"
#include "recording_session_bus.h"
#include "settings_snapshot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>

using Calls = std::vector<std::string>;

namespace {

// A variant that holds no QDBusObjectPath yields a default path, whose string is empty.
QString objectPath(const QVariant &value) {
    return value.value<QDBusObjectPath>().path();
}

} // namespace

// Builds the windows, publishes the MPRIS service on the recording bus, then finds the two
// adaptors the service creates as its children.
class MprisTest : public PlayerWindowFixture {
  protected:
    // The windows must exist before the service, which drives form1; the call and message records
    // are cleared after publishing, so that each test sees only what it caused.
    void SetUp() override {
        buildWindows();
        ASSERT_EQ(startup, StartupResult::Ok);
        service = std::make_unique<MediaPlayerService>(*form1, bus.fake);
        ASSERT_TRUE(service->publish());
        root = service->findChild<MprisRootAdaptor *>();
        player = service->findChild<MprisPlayerAdaptor *>();
        ASSERT_TRUE(root && player);
        engine.clearCalls();
        bus.fake.sent.clear();
    }
    // The service goes first, while the windows it refers to still exist.
    void TearDown() override { service.reset(); }

    // Requests act from the event loop, after the bus call was answered.
    void settle() { QCoreApplication::processEvents(); }

    // Scripting the module loader to return 0 makes OpenUri fall back to a stream; the handle
    // shows up in the recorded calls as "h" plus its number, e.g. "h4".
    void openStream(const QString &path, int handle) {
        engine.script("FMUSIC_LoadSong", 0);
        engine.script("FSOUND_Stream_Open", handle);
        player->OpenUri(QUrl::fromLocalFile(path).toString());
        settle();
    }

    QString status() const { return player->property("PlaybackStatus").toString(); }
    QVariantMap metadata() const { return player->property("Metadata").toMap(); }
    // Changed properties of the last PropertiesChanged signal sent, or an empty map if none was.
    QVariantMap lastChange() const {
        const auto changes = bus.fake.propertiesChanged();
        return changes.empty() ? QVariantMap{} : changes.back().second;
    }
    // Counts recorded calls whose text matches the pause or resume call exactly.
    long pausesOfTheOutput(bool paused) const {
        const std::string call =
            paused ? "FSOUND_SetPaused(-1000, 1)" : "FSOUND_SetPaused(-1000, 0)";
        return std::count(engine.calls.begin(), engine.calls.end(), call);
    }

    RecordingSessionBusScope bus;
    std::unique_ptr<MediaPlayerService> service;
    MprisRootAdaptor *root = nullptr;
    MprisPlayerAdaptor *player = nullptr;
};

// The bus log must show the object registered before the name is taken.
TEST_F(MprisTest, PublishesItsObjectBeforeTakingTheName) {
    // A caller that sees the name must find the object behind it.
    RecordingSessionBus other;
    MediaPlayerService second(*form1, other);
    EXPECT_TRUE(second.publish());
    EXPECT_EQ(other.log, (QStringList{"object /org/mpris/MediaPlayer2",
                                      "name org.mpris.MediaPlayer2.velmorinth"}));

    // With the name held by another program, registerService refuses and publish reports failure.
    RecordingSessionBus taken;
    taken.heldElsewhere.insert(desktop::MprisBusName);
    MediaPlayerService third(*form1, taken);
    EXPECT_FALSE(third.publish());
}

TEST_F(MprisTest, PropertiesThatDescribeThePlayer) {
    struct Expected {
        QObject *adaptor;
        const char *name;
        QVariant value;
    };
    // Each adaptor property is read through QObject::property and compared with the value it must
    // report.
    for (const Expected &e : {
             Expected{root, "Identity", QStringLiteral("Velmorinth")},
             Expected{root, "DesktopEntry", QStringLiteral("org.velmorinth.Velmorinth")},
             Expected{root, "CanRaise", true},
             Expected{root, "CanQuit", true},
             Expected{root, "HasTrackList", false},
             Expected{root, "SupportedUriSchemes", QStringList{"file"}},
             Expected{player, "CanPlay", true},
             Expected{player, "CanPause", true},
             Expected{player, "CanControl", true},
             Expected{player, "CanSeek", false},
             Expected{player, "CanGoNext", false},
             Expected{player, "CanGoPrevious", false},
             Expected{player, "Rate", 1.0},
             Expected{player, "MinimumRate", 1.0},
             Expected{player, "MaximumRate", 1.0},
         }) {
        EXPECT_EQ(e.adaptor->property(e.name), e.value) << e.name;
    }
}

TEST_F(MprisTest, SupportedTypesAreTheDesktopEntrysTypes) {
    QFile entry(
        QStringLiteral(VELMORINTH_SOURCE_DIR "/resources/org.velmorinth.Velmorinth.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    const auto line =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption)
            .match(text);
    ASSERT_TRUE(line.hasMatch());
    // The property must list the same types, in the same order, as the desktop entry's single
    // MimeType line.
    EXPECT_EQ(root->property("SupportedMimeTypes").toStringList(),
              line.captured(1).split(';', Qt::SkipEmptyParts));
}

TEST_F(MprisTest, WithNothingLoadedRequestsDoNothing) {
    EXPECT_EQ(status(), "Stopped");
    // With nothing loaded the metadata holds only the track id, and that is the NoTrack path.
    EXPECT_EQ(metadata().keys(), QStringList{"mpris:trackid"});
    EXPECT_EQ(objectPath(metadata().value("mpris:trackid")),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    player->Play();
    player->Pause();
    player->PlayPause();
    player->Stop();
    player->Next();
    player->Previous();
    // MPRIS gives the seek offset in microseconds: one second here.
    player->Seek(1000000);
    settle();
    // No request reaches the engine, shows a box or sends a signal.
    EXPECT_EQ(engine.calls, Calls{});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(status(), "Stopped");
    EXPECT_TRUE(bus.fake.sent.empty());
}

TEST_F(MprisTest, OpenUriLoadsAndPlaysAsLoadAndPlayDo) {
    // A space and a non-ASCII character check that the path reaches the loaders unchanged and is
    // percent-encoded in the URL: the space becomes %20 and the character's UTF-8 bytes E2 93 89
    // become %E2%93%89.
    openStream(QString::fromUtf8("/music/My Song \u24C9.ogg"), 4);
    EXPECT_EQ(engine.callsStartingWith("FMUSIC_LoadSong"),
              Calls{"FMUSIC_LoadSong(\"/music/My Song \u24C9.ogg\")"});
    EXPECT_EQ(engine.callsStartingWith("FSOUND_Stream_Open"),
              Calls{"FSOUND_Stream_Open(\"/music/My Song \u24C9.ogg\", 306, 0, 0)"});
    EXPECT_EQ(engine.callsStartingWith("FSOUND_Stream_Play"), Calls{"FSOUND_Stream_Play(-1, h4)"});
    EXPECT_EQ(form1->windowTitle(), QString::fromUtf8("My Song \u24C9.ogg"));
    EXPECT_TRUE(IsPlaying);

    EXPECT_EQ(status(), "Playing");
    const QVariantMap data = metadata();
    EXPECT_EQ(data.value("xesam:title"), QString::fromUtf8("My Song \u24C9.ogg"));
    EXPECT_EQ(data.value("xesam:url"), "file:///music/My%20Song%20%E2%93%89.ogg");
    const QString track = objectPath(data.value("mpris:trackid"));
    EXPECT_TRUE(track.startsWith("/org/velmorinth/Velmorinth/track/")) << track.toStdString();

    // One signal tells both; the track id in it is the one the property gives.
    const auto changes = bus.fake.propertiesChanged();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, "org.mpris.MediaPlayer2.Player");
    EXPECT_EQ(changes[0].second.value("PlaybackStatus"), "Playing");
    EXPECT_EQ(objectPath(changes[0].second.value("Metadata").toMap().value("mpris:trackid")),
              track);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MprisTest, EveryLoadIsANewTrack) {
    openStream("/music/a.ogg", 4);
    const QVariant first = metadata().value("mpris:trackid");
    // The same file loaded again with a new handle must get a fresh track id, and the last signal
    // must carry that new one.
    openStream("/music/a.ogg", 5);
    const QVariant second = metadata().value("mpris:trackid");
    EXPECT_NE(objectPath(first), objectPath(second));
    EXPECT_EQ(objectPath(lastChange().value("Metadata").toMap().value("mpris:trackid")),
              objectPath(second));
}

TEST_F(MprisTest, PauseHoldsTheOutputThroughChainRebuildsAndPlayResumesIt) {
    openStream("/music/a.ogg", 4);
    engine.clearCalls();
    player->Pause();
    settle();
    // Pause only pauses the output: nothing is stopped or reopened.
    EXPECT_EQ(engine.calls, Calls{"FSOUND_SetPaused(-1000, 1)"});
    EXPECT_EQ(status(), "Paused");
    EXPECT_EQ(lastChange(), (QVariantMap{{"PlaybackStatus", "Paused"}}));

    // The effect chain is rebuilt when a box is ticked and when the window is activated.
    form1->Rack->EqOn->click();
    form1->FormActivate(form1.get());
    EXPECT_GE(pausesOfTheOutput(true), 3);
    EXPECT_EQ(pausesOfTheOutput(false), 0) << "a rebuild resumed the paused output";
    EXPECT_EQ(status(), "Paused");

    engine.clearCalls();
    player->Play();
    settle();
    // Resumed where it was, not started again.
    EXPECT_EQ(engine.calls, Calls{"FSOUND_SetPaused(-1000, 0)"});
    EXPECT_EQ(status(), "Playing");
    EXPECT_EQ(lastChange(), (QVariantMap{{"PlaybackStatus", "Playing"}}));

    // With the output live, rebuilds resume it as before.
    engine.clearCalls();
    form1->Rack->EqOn->click();
    // Once the output is live again, a single rebuild resumes it exactly once.
    EXPECT_EQ(pausesOfTheOutput(false), 1);
}

TEST_F(MprisTest, PlayPauseToggles) {
    openStream("/music/a.ogg", 4);
    // Starting from Playing, three toggles go Paused, Playing, Paused; the stream is started only
    // once, so each toggle resumes rather than restarts.
    for (const char *expected : {"Paused", "Playing", "Paused"}) {
        player->PlayPause();
        settle();
        EXPECT_EQ(status(), expected);
    }
    EXPECT_EQ(engine.callsStartingWith("FSOUND_Stream_Play").size(), 1u);
}

TEST_F(MprisTest, StopWhilePausedStopsAndLeavesTheOutputLiveForTheNextPlay) {
    openStream("/music/a.ogg", 4);
    player->Pause();
    settle();
    engine.clearCalls();
    player->Stop();
    settle();
    // The stream is stopped and the output unpaused, so the next Play is not held silent; that
    // Play starts the stream again on the same handle.
    EXPECT_EQ(engine.calls, (Calls{"FSOUND_Stream_Stop(h4)", "FSOUND_SetPaused(-1000, 0)"}));
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(lastChange(), (QVariantMap{{"PlaybackStatus", "Stopped"}}));

    engine.clearCalls();
    player->Play();
    settle();
    EXPECT_EQ(engine.callsStartingWith("FSOUND_Stream_Play"), Calls{"FSOUND_Stream_Play(-1, h4)"});
    EXPECT_EQ(status(), "Playing");
}

TEST_F(MprisTest, TheWindowsOwnButtonsAreAnnouncedToo) {
    openStream("/music/a.ogg", 4);
    // Clicks act at once: the signals are read without running the event loop.
    form1->btnStop->click();
    EXPECT_EQ(lastChange(), (QVariantMap{{"PlaybackStatus", "Stopped"}}));
    form1->btnPlay->click();
    EXPECT_EQ(lastChange(), (QVariantMap{{"PlaybackStatus", "Playing"}}));
    // "Load file" with a file neither loader takes: nothing is loaded any more.
    dialog().choose("/music/notes.txt");
    form1->btnLoad->click();
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(objectPath(lastChange().value("Metadata").toMap().value("mpris:trackid")),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
}

TEST_F(MprisTest, OpenUriOfSomethingNotLocalIsRefused) {
    // A remote scheme, a file URL naming a host, an empty string and a relative name are all
    // refused before any engine call or box.
    for (const char *uri : {"http://example.org/a.mp3", "file://server/share/a.ogg", "", "a.ogg"}) {
        player->OpenUri(QString::fromLatin1(uri));
        settle();
        EXPECT_EQ(engine.calls, Calls{}) << uri;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MprisTest, OpenUriOfAFileNoLoaderTakesShowsTheLoadError) {
    // The box shows the text for the engine's last error; the title still takes the file name
    // although nothing plays.
    engine.lastError = FMOD_ERR_FILE_FORMAT;
    player->OpenUri("file:///music/notes.txt");
    settle();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], errorBox(QString::fromUtf8(EngineErrorText(FMOD_ERR_FILE_FORMAT)),
                                       QString::fromUtf8("Betöltési hiba!")));
    EXPECT_EQ(form1->windowTitle(), "notes.txt");
    EXPECT_TRUE(engine.callsStartingWith("FSOUND_Stream_Play").empty());
    EXPECT_EQ(status(), "Stopped");
}

TEST_F(MprisTest, VolumeIsTheWaveVolume) {
    // Volume is the mean of the two channels over 65535: (32768 + 16384) / 2 / 65535, about 0.375.
    systemVolumeScope.fake.packedWaveVolume = 0x40008000; // left half, right a quarter
    EXPECT_NEAR(player->property("Volume").toDouble(), (0x8000 + 0x4000) / 2 / 65535.0, 1e-9);

    struct Case {
        double requested;
        int position;
        const char *written;
    };
    // The request is clamped to 0..1 and scaled: 0.25 gives 16384, written to both channels as
    // 0x40004000; 1.7 clamps to 65535 and -0.5 to 0.
    for (const Case c : {Case{0.25, 16384, "waveOutSetVolume(0x40004000)"},
                         Case{1.0, 65535, "waveOutSetVolume(0xFFFFFFFF)"},
                         Case{1.7, 65535, "waveOutSetVolume(0xFFFFFFFF)"},
                         Case{-0.5, 0, "waveOutSetVolume(0x00000000)"}}) {
        systemVolumeScope.fake.clearCalls();
        bus.fake.sent.clear();
        player->setProperty("Volume", c.requested);
        EXPECT_EQ(form1->trkWave->value(), c.position) << c.requested;
        EXPECT_EQ(systemVolumeScope.fake.callsStartingWith("waveOutSetVolume"), Calls{c.written})
            << c.requested;
        ASSERT_EQ(bus.fake.propertiesChanged().size(), 1u) << c.requested;
        EXPECT_NEAR(lastChange().value("Volume").toDouble(), c.position / 65535.0, 1e-9);
    }

    systemVolumeScope.fake.clearCalls();
    // A NaN request writes no volume at all.
    player->setProperty("Volume", std::nan(""));
    EXPECT_TRUE(systemVolumeScope.fake.callsStartingWith("waveOutSetVolume").empty());

    // The user's slider is announced as well.
    bus.fake.sent.clear();
    form1->trkWave->setValue(100);
    // Moving the slider itself sends the change, as 100 / 65535.
    EXPECT_NEAR(lastChange().value("Volume").toDouble(), 100 / 65535.0, 1e-9);
}

TEST_F(MprisTest, RaiseBringsBackAMinimisedPlayer) {
    form2->show();
    form1->show();
    form1->showMinimized();
    root->Raise();
    settle();
    EXPECT_TRUE(form1->isVisible());
    EXPECT_FALSE(form1->isMinimized());
}

TEST_F(MprisTest, QuitClosesThePlayerWindowAsTheUserDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the settings at a temporary folder so the close handler's snapshot lands there, and
    // restores the default afterwards so other tests do not write into it.
    setSettingsDirectory(dir.path());
    form2->show();
    form1->show();
    root->Quit();
    settle();
    setSettingsDirectory({});
    // The player window's close handler wrote the snapshot and closed the main window.
    EXPECT_FALSE(form2->isVisible()) << "the main window stays: the program would not end";
    // A snapshot that was never written has size 0, which fails this check.
    EXPECT_EQ(QFile(dir.filePath("Velmorinth.last")).size(), 488);
}
