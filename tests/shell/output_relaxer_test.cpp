// The output relaxes after a quiet spell in the program's windows and stops relaxing at the first
// sign of use, against the recording engine.
#include "output_relaxer.h"
#include "recording_engine.h"
#include "test_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The event loop runs (timers fire) for `ms` milliseconds.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class OutputRelaxerTest : public testing::Test {
  protected:
    void SetUp() override { widget.resize(40, 40); }
    std::vector<std::string> relaxCalls() const {
        return scope.fake.callsStartingWith("FSOUND_SetOutputRelaxed");
    }
    static constexpr auto kSpell = 200ms;
    // Waits past the quiet spell.
    static void waitQuiet() { runEventsFor(static_cast<int>(kSpell.count()) + 150); }
    // Runs events for half the spell; unless that wait overran (a coarse timer may fire up to 5 %
    // early, so an overrun says nothing), the output must not have relaxed yet.
    static void expectNotRelaxedYet(const OutputRelaxer &relaxer, const char *what) {
        QElapsedTimer since;
        since.start();
        runEventsFor(100);
        if (since.elapsed() < 180) {
            EXPECT_FALSE(relaxer.relaxed()) << what;
        }
    }

    QApplication &application = testApplication(); // before any widget
    testing_support::RecordingEngineScope scope;
    QWidget widget;
};

TEST_F(OutputRelaxerTest, RelaxesOnceAfterTheQuietSpellAndNotBefore) {
    OutputRelaxer relaxer(kSpell);
    EXPECT_TRUE(relaxCalls().empty()) << "the output starts with the short queue";
    expectNotRelaxedYet(relaxer, "relaxed before the spell");
    waitQuiet();
    EXPECT_TRUE(relaxer.relaxed());
    EXPECT_EQ(relaxCalls(), std::vector<std::string>{"FSOUND_SetOutputRelaxed(1)"});
}

struct UseCase {
    const char *name;
    std::function<std::unique_ptr<QEvent>()> make;
};

TEST_F(OutputRelaxerTest, EveryKindOfUseTakesTheShortQueueBackAndRestartsTheSpell) {
    const QPointF inside(10, 10);
    const std::vector<UseCase> uses = {
        {"pointer enters", [&] { return std::make_unique<QEnterEvent>(inside, inside, inside); }},
        {"button press",
         [&] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, inside, inside,
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         }},
        {"drag",
         [&] {
             return std::make_unique<QMouseEvent>(QEvent::MouseMove, inside, inside, Qt::NoButton,
                                                  Qt::LeftButton, Qt::NoModifier);
         }},
        {"key",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier); }},
        {"window to the front", [] { return std::make_unique<QEvent>(QEvent::WindowActivate); }},
    };
    OutputRelaxer relaxer(kSpell);
    for (const auto &use : uses) {
        SCOPED_TRACE(use.name);
        waitQuiet();
        ASSERT_TRUE(relaxer.relaxed());
        scope.fake.clearCalls();
        const auto event = use.make();
        QApplication::sendEvent(&widget, event.get());
        EXPECT_FALSE(relaxer.relaxed());
        EXPECT_EQ(relaxCalls(), std::vector<std::string>{"FSOUND_SetOutputRelaxed(0)"});
        // Use goes on within the spell: the spell starts again from the last use.
        runEventsFor(100);
        QApplication::sendEvent(&widget, use.make().get());
        expectNotRelaxedYet(relaxer, "relaxed before the spell after the last use");
        waitQuiet();
        EXPECT_EQ(relaxCalls(), (std::vector<std::string>{"FSOUND_SetOutputRelaxed(0)",
                                                          "FSOUND_SetOutputRelaxed(1)"}));
    }
}

TEST_F(OutputRelaxerTest, PaintingAndTimersAreNotUse) {
    OutputRelaxer relaxer(kSpell);
    waitQuiet();
    ASSERT_TRUE(relaxer.relaxed());
    scope.fake.clearCalls();
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QApplication::sendEvent(&widget, &paint);
    QTimerEvent tick(1);
    QApplication::sendEvent(&widget, &tick);
    EXPECT_TRUE(relaxer.relaxed());
    EXPECT_TRUE(relaxCalls().empty());
}

} // namespace
