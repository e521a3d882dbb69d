// The widget tests' main: one QApplication for all of them, on the offscreen platform unless a
// test run asks for another.

#include "ui/common/UiLanguage.h"

#include <QApplication>

#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would otherwise make a runtime folder of its own in the shared temporary folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR",
                QByteArray("/tmp/orvanta-ui-tests-") + QByteArray::number(getuid()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The screenshots in English (scripts/screenshots.sh); the tests themselves see the source
    // texts unless they install a catalog.
    if (qEnvironmentVariable("ORVANTA_TEST_LANGUAGE") == QLatin1String("en"))
        orv::ui::InstallUiLanguage(orv::ui::UiLanguage::English);
    return RUN_ALL_TESTS();
}
