// Where the settings snapshot goes: beside the program when its folder is writable, else in the
// user's state directory, which is made (private to the user) when it does not exist yet.
#include "player_window_fixture.h"
#include "scoped_environment.h"
#include "settings_location.h"
#include "settings_snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace {

struct StateCase {
    const char *name;
    const char *xdgStateHome;
    const char *expected;
};

void PrintTo(const StateCase &c, std::ostream *out) {
    *out << c.name;
}

class UserStateDirectory : public ::testing::TestWithParam<StateCase> {};

TEST_P(UserStateDirectory, FollowsTheXdgRules) {
    const StateCase &c = GetParam();
    EXPECT_EQ(userStateDirectory(QString::fromUtf8(c.xdgStateHome), QStringLiteral("/home/ann")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserStateDirectory,
    ::testing::Values(StateCase{"Set", "/var/tmp/ann-state", "/var/tmp/ann-state/velmorinth"},
                      StateCase{"SetWithATrailingSlash", "/s/", "/s/velmorinth"},
                      StateCase{"Unset", "", "/home/ann/.local/state/velmorinth"},
                      StateCase{"RelativeIsIgnored", "state", "/home/ann/.local/state/velmorinth"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SnapshotDirectory, BesideTheProgramOnlyWhenItsFolderIsWritable) {
    // Builds a writability check that reports exactly one folder as writable, so each call decides
    // the choice without touching the disk.
    const auto writableOnly = [](const QString &writable) {
        return [writable](const QString &directory) { return directory == writable; };
    };
    // The program's folder is writable, so it is chosen over the state directory.
    EXPECT_EQ(chooseSnapshotDirectory("/opt/v/bin", "/home/ann/.local/state/velmorinth",
                                      writableOnly("/opt/v/bin")),
              "/opt/v/bin");
    // Only the state directory is writable, so the choice falls back to it.
    EXPECT_EQ(chooseSnapshotDirectory("/usr/bin", "/home/ann/.local/state/velmorinth",
                                      writableOnly("/home/ann/.local/state/velmorinth")),
              "/home/ann/.local/state/velmorinth");
}

TEST(SnapshotDirectory, MadePrivateWithItsMissingParents) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString state = home.filePath(".local/state/velmorinth");
    ASSERT_TRUE(makePrivateDirectory(state));
    // Every folder that had to be made, including the two missing parents, must have no group or
    // other permission bits.
    for (const QString &made : {home.filePath(".local"), home.filePath(".local/state"), state}) {
        const QFileInfo info(made);
        EXPECT_TRUE(info.isDir()) << made.toStdString();
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions{})
            << made.toStdString();
    }
    // Existing folders are fine; a file in the way is not a folder.
    EXPECT_TRUE(makePrivateDirectory(state));
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file in the path blocks creating anything below it, so this fails whatever the
    // caller's rights.
    EXPECT_FALSE(makePrivateDirectory(home.filePath("file/velmorinth")));
}

} // namespace

// Closing the player window of a program whose folder is not writable (installed under /usr).
class SnapshotOfAnInstalledProgram : public PlayerWindowFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(stateHome.isValid());
        environment.set("XDG_STATE_HOME", stateHome.path().toStdString());
        setSettingsDirectory({});
        // Reports the program's own folder as unwritable and every other folder as writable, as
        // for a program installed under a system folder.
        setWritableCheck([](const QString &directory) {
            return directory != QCoreApplication::applicationDirPath();
        });
        // The environment and both overrides are set before the base fixture's SetUp, so they are
        // already in place when it runs.
        PlayerWindowFixture::SetUp();
    }
    void TearDown() override { setWritableCheck({}); }

    QTemporaryDir stateHome;
    testing_support::ScopedEnvironment environment;
};

TEST_F(SnapshotOfAnInstalledProgram, GoesToTheUsersStateDirectory) {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Velmorinth.last"));
    // A snapshot may already lie beside the program from an earlier run. So the test compares
    // existence before and after closing rather than requiring the file to be absent.
    const bool besideBefore = QFileInfo::exists(beside);
    form1->close();
    QFile file(stateHome.filePath(QStringLiteral("velmorinth/Velmorinth.last")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no snapshot in the state directory";
    // 488 is the size of a whole snapshot record, the same length checked in the snapshot file
    // tests.
    EXPECT_EQ(file.readAll().size(), 488);
    EXPECT_EQ(QFileInfo::exists(beside), besideBefore) << "written beside the program as well";
}
