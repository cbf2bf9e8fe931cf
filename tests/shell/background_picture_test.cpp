// The background picture embedded in the program: a 24-bit bottom-up BMP of 372 x 255 with the
// exact 54-byte header, the same bytes as the committed file and as its generator's output.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The resources live in the shell library; a test program that uses no window must load them.
static int loadResources() {
    Q_INIT_RESOURCE(resources);
    return 0;
}
static const int resourcesLoaded = loadResources();

namespace {

uint32_t u32(const QByteArray &b, int at) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
uint16_t u16(const QByteArray &b, int at) {
    uint16_t v = 0;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(BackgroundPicture, EmbeddedUnderItsResourceNameWithTheExpectedHeader) {
    const QByteArray bmp = readAll(QStringLiteral(":/BACKROUND"));
    ASSERT_EQ(bmp.size(), 284634);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    struct Field {
        int offset, width;
        uint32_t value;
    };
    for (const Field f : {Field{2, 4, 284634}, Field{6, 4, 0}, Field{10, 4, 54}, Field{14, 4, 40},
                          Field{18, 4, 372}, Field{22, 4, 255}, Field{26, 2, 1}, Field{28, 2, 24},
                          Field{30, 4, 0}, Field{34, 4, 284580}, Field{38, 4, 2835},
                          Field{42, 4, 2835}, Field{46, 4, 0}, Field{50, 4, 0}}) {
        const uint32_t actual = f.width == 4 ? u32(bmp, f.offset) : u16(bmp, f.offset);
        EXPECT_EQ(actual, f.value) << "at offset " << f.offset;
    }
}

TEST(BackgroundPicture, IsTheCommittedFileAndWhatItsScriptDraws) {
    const QByteArray embedded = readAll(QStringLiteral(":/BACKROUND"));
    const QString source = QStringLiteral(VELMORINTH_SOURCE_DIR "/resources/");
    EXPECT_EQ(embedded, readAll(source + "backround.bmp"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawn = dir.filePath("drawn.bmp");
    const QString command = "python3 '" + source + "make_background.py' '" + drawn + "'";
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    EXPECT_EQ(readAll(drawn), embedded);
}

} // namespace
