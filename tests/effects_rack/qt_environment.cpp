/*
 * Runs one QApplication on the offscreen platform, unless QT_QPA_PLATFORM is already set, from
 * first use until the test environment's teardown after the last test.
 */
#include "rack_fixture.h"

namespace {

// These live at namespace scope because QApplication holds on to argc and argv for as long as it
// exists.
int argc = 1;
char programName[] = "effects_rack_tests";
char *argv[] = {programName, nullptr};
std::unique_ptr<QApplication> app;

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { rack_test::application(); }
    void TearDown() override { app.reset(); }
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QApplication &rack_test::application() {
    // The offscreen platform is chosen only when the variable is unset or empty, so tests can run
    // without a display.
    if (!app) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    return *app;
}
