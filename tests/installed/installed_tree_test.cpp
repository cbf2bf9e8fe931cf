// The tree `cmake --install` makes: the program, the versioned engine with its public headers and
// pkg-config file (a C program built with those flags alone plays a file), and the desktop files,
// each accepted by its validator.
#include "installed_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using installed::prefix;
using installed::run;

namespace {

const QString AppId = QStringLiteral("org.velmorinth.Velmorinth");

// Returns an empty string when the file cannot be opened, so the callers' contains and startsWith
// checks fail instead of the test throwing.
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The library folder GNUInstallDirs chose for this build ("lib" or "lib/<multiarch>").
QString libraryDir() {
    // Searches the whole prefix recursively for the versioned library file and takes the folder of
    // the first match; an empty result means no such file, which the engine test asserts against.
    QDirIterator it(prefix(), {QStringLiteral("libvelmorinth_engine.so.1")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
}

// Sorted by name, as the installed listing is, so the two lists compare equal regardless of the
// order the filesystem returns entries in.
QStringList headerNames(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(InstalledTree, TheProgramIsALowercaseCommandThatFindsItsEngine) {
    REQUIRE_INSTALLED_TREE();
    const QString program = prefix() + "/bin/velmorinth";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // The command exists only in lowercase; a capitalised name beside it fails the test.
    EXPECT_FALSE(QFileInfo::exists(prefix() + "/bin/Velmorinth"));
    // Without a display: the options that print need none.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With both display variables removed, --version must answer without opening a window; if it
    // needed a display it would fail or run into the timeout, leaving code -1.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    const auto version = run(program, {"--version"}, environment);
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    // VELMORINTH_VERSION is a string-literal macro joined to its neighbours at compile time, so
    // the whole output, trailing newline included, must match exactly.
    EXPECT_EQ(version.out, "velmorinth " VELMORINTH_VERSION "\n");
    const auto typo = run(program, {"--verison"}, environment);
    // A misspelt option must exit with status 2 and print the usage text on stderr.
    EXPECT_EQ(typo.code, 2);
    EXPECT_TRUE(typo.err.contains("Usage: velmorinth")) << typo.err.toStdString();
}

TEST(InstalledTree, TheEngineIsAVersionedLibraryWithItsPublicHeadersOnly) {
    REQUIRE_INSTALLED_TREE();
    const QString lib = libraryDir();
    ASSERT_FALSE(lib.isEmpty()) << "no libvelmorinth_engine.so.1";
    // readelf -d prints the dynamic section; its SONAME must be the .so.1 name, the one programs
    // linked against the library record.
    const auto dynamic = run("readelf", {"-d", lib + "/libvelmorinth_engine.so.1"});
    ASSERT_TRUE(dynamic.ok());
    EXPECT_TRUE(dynamic.out.contains("Library soname: [libvelmorinth_engine.so.1]"))
        << dynamic.out.toStdString();
    // The name a linker looks for leads to the same library.
    EXPECT_EQ(QFileInfo(lib + "/libvelmorinth_engine.so").canonicalFilePath(),
              QFileInfo(lib + "/libvelmorinth_engine.so.1").canonicalFilePath());
    // The public headers and nothing else: no internal header, and not the folder's README.md.
    const QStringList installed =
        QDir(prefix() + "/include/velmorinth")
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    // The include folder must hold exactly the *.h files of engine/include: any extra entry, such
    // as README.md or a subfolder, makes the lists differ.
    EXPECT_EQ(installed, headerNames(VELMORINTH_SOURCE_DIR "/engine/include"));
    EXPECT_TRUE(installed.contains("fmod.h"));
    // The top include folder may hold only the velmorinth folder, so no header lands directly in
    // include.
    EXPECT_EQ(QDir(prefix() + "/include").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"velmorinth"});
}

TEST(InstalledTree, ACProgramBuiltWithThePkgConfigFlagsPlaysAFile) {
    REQUIRE_INSTALLED_TREE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points pkg-config at this prefix's pkgconfig folder so it finds velmorinth.pc there and not
    // only in the system folders.
    environment.insert("PKG_CONFIG_PATH", libraryDir() + "/pkgconfig");
    const auto flags = run("pkg-config", {"--cflags", "--libs", "velmorinth"}, environment);
    ASSERT_TRUE(flags.ok()) << flags.err.toStdString();
    // The cflags must name the include folder under this prefix, showing the .pc file's paths
    // resolve to where the tree was installed.
    EXPECT_TRUE(flags.out.contains("-I" + prefix() + "/include/velmorinth"))
        << flags.out.toStdString();

    const QString demo = dir.filePath("demo");
    QStringList arguments = {VELMORINTH_SOURCE_DIR "/tests/installed/demo.c", "-o", demo};
    // run uses no shell, so the single line pkg-config prints is trimmed and split on spaces to
    // give each flag as its own argument.
    arguments += flags.out.trimmed().split(' ', Qt::SkipEmptyParts);
    arguments << "-lm";
    const auto built = run("cc", arguments, environment);
    ASSERT_TRUE(built.ok()) << built.err.toStdString();

    // The library is found as a program of another project finds it outside the system folders.
    environment.insert("LD_LIBRARY_PATH", libraryDir());
    // LD_LIBRARY_PATH is added only after building, so compiling relied on the pkg-config flags
    // alone and only running the demo uses the search path.
    const auto played = run(demo, {VELMORINTH_CORPUS "/wav/test3sMono.wav"}, environment);
    ASSERT_TRUE(played.ok()) << played.err.toStdString();
    // The demo must print "peak" followed by a number made of digits and dots.
    const auto peak = QRegularExpression("peak ([0-9.]+)").match(played.out);
    ASSERT_TRUE(peak.hasMatch()) << played.out.toStdString();
    // A peak above 0.1 shows the file was decoded into real samples rather than silence.
    EXPECT_GT(peak.captured(1).toDouble(), 0.1);
}

TEST(InstalledTree, TheDesktopEntryValidatesAndOpensFiles) {
    REQUIRE_INSTALLED_TREE();
    const QString entry = prefix() + "/share/applications/" + AppId + ".desktop";
    const auto validated = run("desktop-file-validate", {entry});
    // The validator reports warnings on stdout too, so demanding empty output makes warnings fail
    // the test as well as errors.
    EXPECT_TRUE(validated.ok() && validated.out.isEmpty()) << validated.out.toStdString();
    const QString text = readText(entry);
    // Each key line is escaped to literal text and anchored with ^ and $ in multiline mode, so it
    // must be a whole line of the file, not part of a longer one.
    for (const char *line : {"Exec=velmorinth %F", "Categories=AudioVideo;Audio;Player;",
                             "Icon=org.velmorinth.Velmorinth", "Type=Application"})
        EXPECT_TRUE(text.contains(QRegularExpression("^" + QRegularExpression::escape(line) + "$",
                                                     QRegularExpression::MultilineOption)))
            << line;
    // Each type must be followed by ';', the separator of the MimeType list; the check is a plain
    // substring search over the whole file.
    for (const char *type :
         {"audio/x-mod", "audio/x-s3m", "audio/x-xm", "audio/x-it", "audio/midi", "audio/mpeg",
          "audio/x-wav", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-ms-wma", "audio/flac"})
        EXPECT_TRUE(text.contains(QString(type) + ";")) << type;
}

TEST(InstalledTree, TheMetainfoValidates) {
    REQUIRE_INSTALLED_TREE();
    // --no-net keeps validation offline; on failure both output streams are shown.
    const auto validated =
        run("appstreamcli", {"validate", "--no-net", "--explain",
                             prefix() + "/share/metainfo/" + AppId + ".metainfo.xml"});
    EXPECT_TRUE(validated.ok()) << validated.out.toStdString() << validated.err.toStdString();
}

TEST(InstalledTree, TheIconIsInTheHicolorThemeInEverySize) {
    REQUIRE_INSTALLED_TREE();
    const QString theme = prefix() + "/share/icons/hicolor/";
    // The scalable icon is checked only by how its text begins.
    EXPECT_TRUE(readText(theme + "scalable/apps/" + AppId + ".svg").startsWith("<svg"));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // arg fills both %1 markers, so 48 gives "48x48/apps/"; a missing or unreadable PNG yields
        // a null image whose size differs.
        const QImage image(theme + QStringLiteral("%1x%1/apps/").arg(size) + AppId + ".png");
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
    }
}

TEST(InstalledTree, TheMimePackageMergesIntoTheDatabase) {
    REQUIRE_INSTALLED_TREE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString packages = dir.filePath("mime/packages");
    // Builds a private MIME database in the temporary folder from the standard package and this
    // one, so the system database is left untouched.
    ASSERT_TRUE(QDir().mkpath(packages));
    ASSERT_TRUE(QFile::copy("/usr/share/mime/packages/freedesktop.org.xml",
                            packages + "/freedesktop.org.xml"));
    ASSERT_TRUE(QFile::copy(prefix() + "/share/mime/packages/velmorinth.xml",
                            packages + "/velmorinth.xml"));
    const auto updated = run("update-mime-database", {dir.filePath("mime")});
    ASSERT_TRUE(updated.ok()) << updated.err.toStdString();
    // A zero exit is not enough: stderr must not mention "Error" either.
    EXPECT_FALSE(updated.err.contains("Error")) << updated.err.toStdString();
    // update-mime-database writes one file per type at mime/<media>/<subtype>.xml, so these files
    // show the package's types were merged.
    for (const char *type : {"audio/x-rmid", "audio/x-w64", "audio/x-mptm"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("mime/") + type + ".xml")) << type;
}

TEST(InstalledTree, TheDebianPackageHoldsTheTreeAndNamesItsRuntimeDependencies) {
    // Packaging works from the build folder, not the installed prefix, so this test checks its own
    // variable instead of REQUIRE_INSTALLED_TREE.
    const QString build = qEnvironmentVariable("VELMORINTH_BUILD");
    ASSERT_FALSE(build.isEmpty()) << "VELMORINTH_BUILD is not set: run these tests through ctest";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto made =
        run("cpack", {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B", dir.path()},
            QProcessEnvironment::systemEnvironment(), 300000);
    ASSERT_TRUE(made.ok()) << made.out.toStdString() << made.err.toStdString();
    const QStringList packages = QDir(dir.path()).entryList({"velmorinth_*.deb"}, QDir::Files);
    // The fresh temporary folder must hold exactly one package matching the name pattern.
    ASSERT_EQ(packages.size(), 1);
    const QString package = dir.filePath(packages[0]);

    const QString depends = run("dpkg-deb", {"--field", package, "Depends"}).out;
    // Each dependency is checked as a substring of the Depends field, so version constraints
    // written after a name do not matter.
    for (const char *needed : {"libqt6widgets6", "libqt6dbus6", "libopenmpt0", "libfluidsynth3",
                               "libavcodec59", "libpulse0", "timgm6mb-soundfont"})
        EXPECT_TRUE(depends.contains(needed))
            << needed << " missing from: " << depends.toStdString();

    const QString contents = run("dpkg-deb", {"--contents", package}).out;
    // Entries starting with "/" match whichever library folder was chosen; the trailing space
    // after the .so.1 name requires that name to end there with more text following on its line,
    // so a longer name continuing with a further version part does not satisfy it.
    for (const char *file :
         {"./usr/bin/velmorinth", "/libvelmorinth_engine.so.1 ", "./usr/include/velmorinth/fmod.h",
          "/pkgconfig/velmorinth.pc", "./usr/share/applications/org.velmorinth.Velmorinth.desktop",
          "./usr/share/metainfo/org.velmorinth.Velmorinth.metainfo.xml",
          "./usr/share/mime/packages/velmorinth.xml",
          "./usr/share/icons/hicolor/scalable/apps/org.velmorinth.Velmorinth.svg"})
        EXPECT_TRUE(contents.contains(file)) << file;
}
