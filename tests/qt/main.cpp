// The Qt tests' own main: one QGuiApplication for the whole binary (a second
// one would crash), made after GoogleTest took its flags. Listing the tests
// (CTest's discovery) needs no application and no display.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QGuiApplication> app;
    if (!testing::GTEST_FLAG(list_tests)) {
        // CTest sets the offscreen platform; a direct run without a display
        // gets it too.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
