// The program's icon: the committed files are what their script draws, each PNG has the size its
// folder names, and the program carries the sizes it shows in its windows.
#include "test_application.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Root of the committed icon tree; every path below is relative to it, such as
// "scalable/apps/<IconName>.svg" or "48x48/apps/<IconName>.png".
const QString Icons = QStringLiteral(VELMORINTH_SOURCE_DIR "/resources/icons");
const QString IconName = QStringLiteral("org.velmorinth.Velmorinth");

// A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
// comparison and the test does not stop.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Recurses into every subfolder and keeps only files, as paths relative to folder, sorted so that
// two trees compare as plain lists whatever order the iterator walks them in.
QStringList filesUnder(const QString &folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

TEST(Icon, TheCommittedFilesAreWhatTheScriptDraws) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QProcess::execute returns the script's exit code, or a negative value if python3 cannot
    // start or crashes, so anything but 0 stops the test before the trees are compared.
    const int code = QProcess::execute(
        QStringLiteral("python3"),
        {QStringLiteral(VELMORINTH_SOURCE_DIR "/resources/make_icon.py"), dir.path()});
    ASSERT_EQ(code, 0);
    const QStringList drawn = filesUnder(dir.path());
    // The file names are compared first, then each file byte for byte; the streamed name points to
    // the file that differs.
    EXPECT_EQ(drawn, filesUnder(Icons));
    EXPECT_TRUE(drawn.contains("scalable/apps/" + IconName + ".svg"));
    for (const QString &file : drawn)
        EXPECT_EQ(readAll(dir.filePath(file)), readAll(Icons + "/" + file)) << file.toStdString();
}

TEST(Icon, EachPictureHasTheSizeOfItsFolder) {
    int sizes = 0;
    for (const QString &file : filesUnder(Icons)) {
        // The first path segment is the folder: "32x32/apps/x.png" gives "32x32".
        const QString folder = file.section('/', 0, 0);
        if (folder == QLatin1String("scalable")) {
            QXmlStreamReader svg(readAll(Icons + "/" + file));
            ASSERT_TRUE(svg.readNextStartElement());
            EXPECT_EQ(svg.name(), QLatin1String("svg"));
            // Vector icons must declare a 256 by 256 view box; the rest of the document is then
            // read only so that any XML error surfaces.
            EXPECT_EQ(svg.attributes().value("viewBox"), QLatin1String("0 0 256 256"));
            while (!svg.atEnd())
                svg.readNext();
            EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
            continue;
        }
        // "48x48" gives side 48, and rebuilding "%1x%1" must give the folder back, so "48x32" or a
        // folder without a number (side 0, "0x0") fails.
        const int side = folder.section('x', 0, 0).toInt();
        ASSERT_EQ(folder, QStringLiteral("%1x%1").arg(side));
        const QImage image(Icons + "/" + file);
        EXPECT_EQ(image.size(), QSize(side, side)) << file.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel());
        // Transparent corners, an opaque middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << file.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << file.toStdString();
        ++sizes;
    }
    // Only raster folders are counted; the scalable one does not add to the eight.
    EXPECT_GE(sizes, 8);
}

TEST(Icon, TheProgramCarriesItsWindowSizes) {
    testApplication();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        // A resource that is missing loads as a null image of size 0x0, which fails the size
        // check.
        const QImage image(QStringLiteral(":/icons/%1.png").arg(size));
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
    }
}

} // namespace
