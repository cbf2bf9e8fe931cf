// The installed program as the desktop meets it, on a real X display (Xvfb with openbox), a real
// sound server and a session bus of its own (ctest runs this under dbus-run-session): started with
// a file it plays it; MPRIS calls made with gdbus change what its stream sounds like and what its
// properties say; a second start hands its file over and ends; Quit ends it with the snapshot
// written; bad input never crashes it nor makes a second player.
#include "display_lock.h"
#include "installed_support.h"
#include "levels.h"
#include "pulse_sink.h"
#include "tone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using installed::prefix;
using installed::run;

namespace {

const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.velmorinth");

// What a stretch of the player's own stream sounded like.
struct Heard {
    double rms = 0;
    double at440 = 0; // amplitude of the 440 Hz tone
    double at880 = 0;
};

class InstalledProgram : public ::testing::Test {
  protected:
    // Taken first and given back last: the players show windows and take the focus on the
    // display, and read and set the main volume, which tests run beside these share.
    testing_support::DisplayLock display;
    testing_support::SinkVolumeGuard sink;

    void SetUp() override {
        REQUIRE_INSTALLED_TREE();
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            << "run under dbus-run-session (ctest does)";
        if (!qEnvironmentVariableIsSet("DISPLAY") || !run("xdpyinfo", {}).ok())
            GTEST_SKIP() << "needs an X display (scripts/services.sh start_display)";
        if (!run("pactl", {"info"}).ok())
            GTEST_SKIP() << "needs a sound server (scripts/services.sh start_sound)";
        for (const char *tool : {"xdotool", "gdbus", "parec", "sox"})
            ASSERT_TRUE(installed::available(tool)) << tool;
        ASSERT_TRUE(dir.isValid());
        program = prefix() + "/bin/velmorinth";
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_STATE_HOME", dir.filePath("state"));
        for (const auto &[name, hz] : {std::pair{"a.wav", 440}, std::pair{"b.wav", 880}}) {
            const auto made =
                run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", dir.filePath(name), "synth",
                            "60", "sine", QString::number(hz), "vol", "0.5"});
            ASSERT_TRUE(made.ok()) << made.err.toStdString();
        }
    }

    void TearDown() override {
        for (auto &player : players) {
            if (player->state() == QProcess::NotRunning) continue;
            player->kill();
            player->waitForFinished();
        }
    }

    QProcess &start(const QStringList &arguments) {
        players.push_back(std::make_unique<QProcess>());
        QProcess &player = *players.back();
        player.setProcessEnvironment(environment);
        player.start(program, arguments);
        EXPECT_TRUE(player.waitForStarted(10000));
        return player;
    }

    // The X window of `pid` whose caption is exactly `caption`, polled until it shows.
    QString waitForWindow(qint64 pid, const QString &caption, int attempts = 100) {
        for (int i = 0; i < attempts; ++i) {
            const auto found =
                run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                "--name", "^" + QRegularExpression::escape(caption) + "$"});
            if (found.ok() && !found.out.trimmed().isEmpty()) return found.out.split('\n').first();
            QThread::msleep(100);
        }
        return {};
    }

    installed::Run call(const QString &interface, const QString &method,
                        const QStringList &arguments = {}) {
        return run("gdbus",
                   QStringList{"call", "--session", "--dest", BusName, "--object-path",
                               "/org/mpris/MediaPlayer2", "--method", interface + "." + method} +
                       arguments);
    }
    installed::Run player(const QString &method, const QStringList &arguments = {}) {
        return call("org.mpris.MediaPlayer2.Player", method, arguments);
    }
    QString property(const QString &name) {
        return call("org.freedesktop.DBus.Properties", "Get",
                    {"org.mpris.MediaPlayer2.Player", name})
            .out.trimmed();
    }
    QString status() {
        const auto match = QRegularExpression("'(\\w+)'").match(property("PlaybackStatus"));
        return match.captured(1);
    }
    // Polls the status until it reads `expected` (requests act once the call is answered).
    QString waitForStatus(const QString &expected) {
        QString now;
        for (int i = 0; i < 50 && (now = status()) != expected; ++i)
            QThread::msleep(100);
        return now;
    }

    // The server's index of the playback stream of `pid`; -1 when it has none.
    int sinkInput(qint64 pid) {
        QProcessEnvironment c = QProcessEnvironment::systemEnvironment();
        c.insert("LC_ALL", "C");
        const QString all = run("pactl", {"list", "sink-inputs"}, c).out;
        const QString owner = QStringLiteral("application.process.id = \"%1\"").arg(pid);
        for (const QString &entry : all.split("Sink Input #", Qt::SkipEmptyParts))
            if (entry.contains(owner)) return entry.section('\n', 0, 0).trimmed().toInt();
        return -1;
    }

    // Records `pid`'s own stream (not the whole sink: other tests may play beside this one).
    Heard listen(qint64 pid, int milliseconds = 1000) {
        QThread::msleep(600); // what was queued before the change has played out
        Heard heard;
        // A loaded machine may take a while to bring the stream up in the server.
        int index = sinkInput(pid);
        for (int i = 0; i < 30 && index < 0; ++i) {
            QThread::msleep(100);
            index = sinkInput(pid);
        }
        if (index < 0) return heard; // no stream: nothing to hear
        const QString file = dir.filePath("heard.raw");
        QFile::remove(file);
        QProcess recorder;
        recorder.start("parec",
                       {"--monitor-stream=" + QString::number(index), "--raw", "--format=float32le",
                        "--rate=44100", "--channels=2", "--latency-msec=20", file});
        if (!recorder.waitForStarted(5000)) return heard;
        // The recording starts when the first sound arrives (a stopped or paused stream sends
        // none), which a loaded machine may delay.
        for (int i = 0; i < 30 && QFileInfo(file).size() == 0; ++i)
            QThread::msleep(100);
        QThread::msleep(milliseconds);
        ::kill(static_cast<pid_t>(recorder.processId()), SIGINT);
        recorder.waitForFinished(5000);
        QFile raw(file);
        if (!raw.open(QIODevice::ReadOnly)) return heard;
        const QByteArray bytes = raw.readAll();
        std::vector<float> left;
        const auto *samples = reinterpret_cast<const float *>(bytes.constData());
        for (qsizetype i = 0; i + 1 < bytes.size() / qsizetype(sizeof(float)); i += 2)
            left.push_back(samples[i]);
        using namespace testing_support;
        heard.rms = rms(left);
        heard.at440 = toneAmplitude(left, Hz(440), SampleRate(44100));
        heard.at880 = toneAmplitude(left, Hz(880), SampleRate(44100));
        return heard;
    }

    QString snapshotPath() const {
        const QString bin = prefix() + "/bin";
        return QFileInfo(bin).isWritable() ? bin + "/Velmorinth.last"
                                           : dir.filePath("state/velmorinth/Velmorinth.last");
    }

    QTemporaryDir dir;
    QString program;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> players;
};

TEST_F(InstalledProgram, PlaysItsFileAndDoesWhatTheDesktopAsks) {
    QProcess &first = start({dir.filePath("a.wav")});
    const QString window = waitForWindow(first.processId(), "a.wav");
    ASSERT_FALSE(window.isEmpty()) << "no player window captioned with the file's name";
    EXPECT_EQ(waitForStatus("Playing"), "Playing");
    const QString metadata = property("Metadata");
    EXPECT_TRUE(metadata.contains("'xesam:title': <'a.wav'>")) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains("'xesam:url': <'file://" + dir.filePath("a.wav") + "'>"))
        << metadata.toStdString();
    const Heard playing = listen(first.processId());
    EXPECT_GT(playing.at440, 0.1) << "rms " << playing.rms;

    QProcess monitor;
    monitor.start("gdbus", {"monitor", "--session", "--dest", BusName});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QThread::msleep(300);

    struct Step {
        const char *method;
        const char *status;
        bool audible;
    };
    for (const Step step : {Step{"Pause", "Paused", false}, Step{"Play", "Playing", true},
                            Step{"Stop", "Stopped", false}, Step{"PlayPause", "Playing", true},
                            Step{"PlayPause", "Paused", false}, Step{"Play", "Playing", true}}) {
        ASSERT_TRUE(player(step.method).ok()) << step.method;
        EXPECT_EQ(waitForStatus(step.status), step.status) << step.method;
        const Heard heard = listen(first.processId());
        if (step.audible)
            EXPECT_GT(heard.at440, 0.1) << step.method << ": rms " << heard.rms;
        else
            EXPECT_LT(heard.rms, 1e-3) << step.method;
    }

    // The volume is the wave volume: set, read back.
    EXPECT_TRUE(call("org.freedesktop.DBus.Properties", "Set",
                     {"org.mpris.MediaPlayer2.Player", "Volume", "<0.5>"})
                    .ok());
    const auto volume = QRegularExpression("<([0-9.]+)>").match(property("Volume"));
    EXPECT_NEAR(volume.captured(1).toDouble(), 0.5, 1e-4);

    monitor.terminate();
    monitor.waitForFinished(5000);
    const QString announced = QString::fromUtf8(monitor.readAllStandardOutput());
    for (const char *said : {"'PlaybackStatus': <'Paused'>", "'PlaybackStatus': <'Stopped'>",
                             "'PlaybackStatus': <'Playing'>", "'Volume': <0.5"})
        EXPECT_TRUE(announced.contains(said)) << said << " not announced:\n"
                                              << announced.toStdString();
}

TEST_F(InstalledProgram, ASecondStartHandsItsFileToTheFirstAndEnds) {
    QProcess &first = start({dir.filePath("a.wav")});
    ASSERT_FALSE(waitForWindow(first.processId(), "a.wav").isEmpty());
    EXPECT_EQ(waitForStatus("Playing"), "Playing");

    QElapsedTimer clock;
    clock.start();
    const auto second =
        run(program, {dir.filePath("b.wav"), dir.filePath("a.wav")}, environment, 20000);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_LT(clock.elapsed(), 10000);

    const QString window = waitForWindow(first.processId(), "b.wav");
    ASSERT_FALSE(window.isEmpty()) << "the first player did not take the file";
    const Heard heard = listen(first.processId());
    EXPECT_GT(heard.at880, 0.1);
    EXPECT_LT(heard.at440, 0.01) << "the old file still plays";
    EXPECT_EQ(first.state(), QProcess::Running);
    // The window came to the front.
    QString active;
    for (int i = 0; i < 30 && active != window; ++i, QThread::msleep(100))
        active = run("xdotool", {"getactivewindow"}).out.trimmed();
    EXPECT_EQ(active, window);
}

TEST_F(InstalledProgram, WithoutASessionBusEveryStartRunsOnItsOwn) {
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
    QProcess &first = start({dir.filePath("a.wav")});
    ASSERT_FALSE(waitForWindow(first.processId(), "a.wav").isEmpty());
    QProcess &second = start({dir.filePath("b.wav")});
    EXPECT_FALSE(waitForWindow(second.processId(), "b.wav").isEmpty())
        << "the second start did not run on its own";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(waitForWindow(first.processId(), "a.wav", 1).isEmpty())
        << "the first player changed its file";
}

TEST_F(InstalledProgram, QuitEndsTheProgramAndWritesTheSnapshot) {
    QFile::remove(snapshotPath());
    QProcess &first = start({});
    ASSERT_FALSE(waitForWindow(first.processId(), "Velmorinth").isEmpty());
    EXPECT_TRUE(call("org.mpris.MediaPlayer2", "Quit").ok());
    ASSERT_TRUE(first.waitForFinished(20000)) << "still running after Quit";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(QFileInfo(snapshotPath()).size(), 488) << snapshotPath().toStdString();
    QFile::remove(snapshotPath());
}

TEST_F(InstalledProgram, BadInputNeverCrashesNorMakesASecondPlayer) {
    QProcess &first = start({"https://example.org/song.mp3"});
    ASSERT_FALSE(waitForWindow(first.processId(), "Velmorinth").isEmpty())
        << "a web address is not opened: the player starts with nothing loaded";

    // Requests with nothing loaded do nothing.
    for (const char *method : {"Play", "Pause", "PlayPause", "Stop"})
        EXPECT_TRUE(player(method).ok()) << method;
    EXPECT_FALSE(player("OpenUri", {"https://example.org/a.mp3"}).ok());
    EXPECT_EQ(status(), "Stopped");

    const auto typo = run(program, {"--hepl"}, environment);
    EXPECT_EQ(typo.code, 2);

    // Files the loaders refuse: the usual load error, in the running player.
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a song\n");
    text.close();
    for (const QString &bad :
         {dir.filePath("missing.ogg"), dir.path(), dir.filePath("notes.txt")}) {
        const auto second = run(program, {bad}, environment, 20000);
        EXPECT_EQ(second.code, 0) << bad.toStdString();
        const QString box = waitForWindow(first.processId(), QString::fromUtf8("Betöltési hiba!"));
        ASSERT_FALSE(box.isEmpty()) << "no load error for " << bad.toStdString();
        run("xdotool", {"windowactivate", "--sync", box, "key", "--clearmodifiers", "Return"});
        for (int i = 0;
             i < 50 &&
             !waitForWindow(first.processId(), QString::fromUtf8("Betöltési hiba!"), 1).isEmpty();
             ++i)
            QThread::msleep(100);
        EXPECT_EQ(status(), "Stopped");
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    const QString names =
        run("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                      "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"})
            .out;
    EXPECT_EQ(names.count("org.mpris.MediaPlayer2.velmorinth"), 1);
    EXPECT_TRUE(call("org.mpris.MediaPlayer2", "Quit").ok());
    EXPECT_TRUE(first.waitForFinished(20000));
    EXPECT_TRUE(first.readAllStandardError().contains("not a local file, not opened"));
}

} // namespace
