/*
 * Checks the conversion between Qt's colours and TColor numbers, whose bytes run blue, green, red
 * from the top. Known palette colours replace the desktop's own for each test, so system colours
 * can be compared with exact numbers.
 */
#include "platform/ColorToRGB.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Puts a palette with distinct, known colours in place for one test.
class ColorToRGBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QApplication::palette();
        QPalette palette = saved;
        // The three parts differ, so swapped bytes show up: 0x11, 0x12, 0x13 must come out as
        // 0x131211.
        palette.setColor(QPalette::All, QPalette::Base, QColor(0x11, 0x12, 0x13));
        palette.setColor(QPalette::All, QPalette::Text, QColor(0x21, 0x22, 0x23));
        palette.setColor(QPalette::All, QPalette::HighlightedText, QColor(0x31, 0x32, 0x33));
        palette.setColor(QPalette::All, QPalette::Button, QColor(0x41, 0x42, 0x43));
        // Must come after Text is set for all groups, which would overwrite it; clGrayText is
        // expected to find this one.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x51, 0x52, 0x53));
        QApplication::setPalette(palette);
    }

    // The palette is shared by the whole application and would carry over into later tests.
    void TearDown() override { QApplication::setPalette(saved); }

    QPalette saved;
};

}  // namespace

TEST_F(ColorToRGBTest, SystemColoursComeFromTheDesktopsPalette)
{
    struct Case {
        TColor colour;
        TColor rgb;
    };
    const Case cases[] = {
        {clWindow, 0x131211},
        {clWindowText, 0x232221},
        {clHighlightText, 0x333231},
        {clBtnFace, 0x434241},
        {clGrayText, 0x535251},
        // Plain colours pass through untouched.
        {clPurple, clPurple},
        {0x123456, 0x123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRGB(c.colour), c.rgb) << std::hex << c.colour;
    // Every index resolves to some palette colour, never to the system flag.
    for (int index = 0; index < 40; ++index)
        EXPECT_FALSE(isSystemColor(ColorToRGB(systemColor(index)))) << index;
}

TEST_F(ColorToRGBTest, RedIsTheLowByte)
{
    EXPECT_EQ(toQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(fromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
    // A system colour is resolved through the palette before it is split into bytes.
    EXPECT_EQ(toQColor(clWindow), QColor(0x11, 0x12, 0x13));
}
