#include <QApplication>

#include <gtest/gtest.h>

// The widget tests need a QApplication; they run on the offscreen platform unless told
// otherwise, and at a device pixel ratio of 1 so grabbed pixels are the button's own.
int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
