#include "art/Pictures.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

// QIcon and QImage's decoders want a GUI application; the tests run it headless.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    initPictures();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
