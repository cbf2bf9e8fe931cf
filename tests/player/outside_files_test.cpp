// Files handed to the player window from outside: a file given on the command line or by the
// desktop is loaded and played exactly as "Load file" and "Play" do it; a drop on the window does
// the same for the first local file dropped and leaves anything else alone.
#include "fmoderrors.h"
#include "playback_state.h"
#include "player_window_fixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>

using Calls = std::vector<std::string>;

namespace {

struct Outcome {
    Calls calls;
    QString caption;
    std::vector<ShownMessage> boxes;
    bool playing;
};

// Scripts the engine's answer for one load: a song, a stream, or neither.
enum class Kind { Song, Stream, Neither };

void scriptLoad(testing_support::RecordingEngine &engine, Kind kind) {
    engine.script("FMUSIC_LoadSong", kind == Kind::Song ? 5 : 0);
    if (kind != Kind::Song) engine.script("FSOUND_Stream_Open", kind == Kind::Stream ? 6 : 0);
    engine.lastError = FMOD_ERR_FILE_FORMAT;
}

} // namespace

class OutsideFilesTest : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        buildWindows();
        ASSERT_EQ(startup, StartupResult::Ok);
        engine.clearCalls();
    }

    // The windows of a fresh start, as if the program had just begun.
    void restart() {
        form1.reset();
        form2.reset();
        SongHandle = nullptr;
        StreamHandle = nullptr;
        StreamChannel = 0;
        IsPlaying = false;
        BaseFrequency = 0;
        buildWindows();
        engine.clearCalls();
        boxes.shown.clear();
    }

    Outcome outcome() const { return {engine.calls, form1->windowTitle(), boxes.shown, IsPlaying}; }

    // Drags `data` over the window; true if the window would take it.
    bool dragEnter(QMimeData &data) {
        QDragEnterEvent event(QPoint(400, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(form1.get(), &event);
        return event.isAccepted();
    }
    void drop(QMimeData &data) {
        QDropEvent event(QPointF(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(form1.get(), &event);
        // The file opens once the drop has ended.
        QCoreApplication::processEvents();
    }
};

TEST_F(OutsideFilesTest, OpenFileDoesWhatLoadFileAndPlayDo) {
    for (const Kind kind : {Kind::Song, Kind::Stream, Kind::Neither}) {
        const QString path = QString::fromUtf8("/music/dir/Ünnep \u24C9.xm");
        scriptLoad(engine, kind);
        dialog().choose(path);
        form1->btnLoad->click();
        if (SongHandle || StreamHandle) form1->btnPlay->click();
        const Outcome byButtons = outcome();

        restart();
        scriptLoad(engine, kind);
        form1->openFile(path);
        const Outcome handedOver = outcome();

        EXPECT_EQ(handedOver.calls, byButtons.calls) << static_cast<int>(kind);
        EXPECT_EQ(handedOver.caption, QString::fromUtf8("Ünnep \u24C9.xm"));
        EXPECT_EQ(handedOver.caption, byButtons.caption);
        EXPECT_EQ(handedOver.boxes, byButtons.boxes);
        EXPECT_EQ(handedOver.playing, kind != Kind::Neither);
        // The dialog counts the file as its last choice: a cancelled dialog keeps the caption.
        EXPECT_EQ(dialog().fileName(), path);
        dialog().cancel();
        form1->btnLoad->click();
        EXPECT_EQ(form1->windowTitle(), handedOver.caption);
        restart();
    }
}

TEST_F(OutsideFilesTest, OpenFileReplacesWhatWasPlaying) {
    scriptLoad(engine, Kind::Stream);
    form1->openFile("/music/a.ogg");
    engine.clearCalls();
    scriptLoad(engine, Kind::Song);
    form1->openFile("/music/b.xm");
    const Calls expectedStart = {"FSOUND_Stream_Stop(h6)", "FSOUND_Stream_Close(h6)",
                                 "FMUSIC_LoadSong(\"/music/b.xm\")", "FMUSIC_PlaySong(h5)"};
    ASSERT_GE(engine.calls.size(), expectedStart.size());
    EXPECT_EQ(Calls(engine.calls.begin(), engine.calls.begin() + 4), expectedStart);
    EXPECT_EQ(SongHandle, testing_support::RecordingEngine::handle(5));
    EXPECT_EQ(StreamHandle, nullptr);
}

struct DropCase {
    const char *name;
    QList<QUrl> urls;
    QString text;
    bool taken;
    const char *loaded; // the path offered to the song loader, or null
};

void PrintTo(const DropCase &c, std::ostream *out) {
    *out << c.name;
}

class DropTest : public OutsideFilesTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, TakesTheFirstLocalFileOnly) {
    const DropCase &c = GetParam();
    EXPECT_TRUE(form1->acceptDrops());
    QMimeData data;
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    if (!c.text.isEmpty()) data.setText(c.text);
    scriptLoad(engine, Kind::Song);
    EXPECT_EQ(dragEnter(data), c.taken);
    drop(data);
    if (!c.loaded) {
        EXPECT_EQ(engine.calls, Calls{});
        EXPECT_FALSE(IsPlaying);
        return;
    }
    EXPECT_EQ(engine.callsStartingWith("FMUSIC_LoadSong"),
              Calls{"FMUSIC_LoadSong(\"" + std::string(c.loaded) + "\")"});
    EXPECT_EQ(engine.callsStartingWith("FMUSIC_PlaySong"), Calls{"FMUSIC_PlaySong(h5)"});
    EXPECT_TRUE(IsPlaying);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropTest,
    ::testing::Values(
        DropCase{"OneFile", {QUrl::fromLocalFile("/music/a b.it")}, {}, true, "/music/a b.it"},
        DropCase{"SeveralFiles",
                 {QUrl::fromLocalFile("/music/1.xm"), QUrl::fromLocalFile("/music/2.xm")},
                 {},
                 true,
                 "/music/1.xm"},
        DropCase{"WebAddressThenFile",
                 {QUrl("https://example.org/x.mp3"), QUrl::fromLocalFile("/music/2.xm")},
                 {},
                 true,
                 "/music/2.xm"},
        DropCase{"WebAddressOnly", {QUrl("https://example.org/x.mp3")}, {}, false, nullptr},
        DropCase{"FileOfAnotherMachine", {QUrl("file://server/music/x.mp3")}, {}, false, nullptr},
        DropCase{"TextOnly", {}, QStringLiteral("/music/a.it"), false, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OutsideFilesTest, DroppingAFolderShowsTheUsualLoadError) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.path())});
    scriptLoad(engine, Kind::Neither);
    EXPECT_TRUE(dragEnter(data));
    drop(data);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QString::fromUtf8("Betöltési hiba!"));
    EXPECT_FALSE(IsPlaying);
}
