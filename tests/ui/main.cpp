// The window tests' own main: one QApplication for the whole binary, made
// after GoogleTest took its flags, with the toolkit's own settings (window
// geometry, dock layout) kept in a temporary folder.

#include "TestUtil.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testutil::TempDir config;
    qputenv("XDG_CONFIG_HOME", config.path().c_str());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
