#include "art/Pictures.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

// QIcon and QImage's decoders want a GUI application; the tests run it headless unless told
// otherwise, also in a shell with no display at all.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    initPictures();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
