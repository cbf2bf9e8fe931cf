#include "test_application.h"

#include <QApplication>

// The shell's resources sit in a static library, which registers nothing by itself.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

QApplication &testApplication() {
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "velmorinth-tests";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends: Qt objects of other statics may still need it.
    auto *app = new QApplication(argc, argv);
    initShellResources();
    QApplication::setApplicationName(QStringLiteral("Velmorinth"));
    return *app;
}
