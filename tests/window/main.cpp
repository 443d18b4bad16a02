#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    // gtest_discover_tests runs this binary at build time without the test
    // environment, and a QApplication without a display aborts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    return RUN_ALL_TESTS();
}
