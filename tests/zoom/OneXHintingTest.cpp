#include "zoom/OneXHinting.h"
#include "zoom/Zoom.h"

#include <QApplication>
#include <QFont>
#include <QtGui/private/qfontengine_p.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The application's font at a size nothing else in this process loads.
QFont freshFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

// The 1x hinting of the fonts here, or why there is none to keep.
std::optional<int> hintingToKeep(std::string& why)
{
    const std::optional<int> oneX = hintStyleOf(freshFont(29));
    if (!oneX)
        why = "the fonts here are not FreeType's";
    else if (oneX == QFontEngine::HintNone)
        why = "this desktop hints no font at 1x: there is no hinting to keep";
    else if (oneX == QFontEngine::HintMedium)
        why = "this desktop's hinting has no name Qt can ask for";
    else
        return oneX;
    return std::nullopt;
}

TEST(OneXHinting, AFontFirstLoadedZoomedIsHintedAsAt1x)
{
    std::string why;
    const std::optional<int> oneX = hintingToKeep(why);
    if (!oneX)
        GTEST_SKIP() << why;
    TZoom::instance().setFactor(2);
    ASSERT_EQ(TZoom::instance().factor(), 2);
    EXPECT_EQ(hintStyleOf(freshFont(41)), oneX);
    TZoom::instance().setFactor(1);
    EXPECT_EQ(hintStyleOf(freshFont(43)), oneX) << "and back at 1x";
}

// Keeping the hinting costs a font load of its own: a game that starts and stays at 1x does
// without it, and leaves the application's font as the desktop gave it.
TEST(OneXHinting, AGameAt1xLeavesTheApplicationsFontAlone)
{
    std::string why;
    if (!hintingToKeep(why))
        GTEST_SKIP() << why;
    // As the desktop gave it, whatever an earlier test in this process did.
    QFont desktops = QApplication::font();
    desktops.setHintingPreference(QFont::PreferDefaultHinting);
    QApplication::setFont(desktops);
    TZoom::instance().start(1);
    ASSERT_EQ(TZoom::instance().factor(), 1);
    EXPECT_EQ(QApplication::font().hintingPreference(), QFont::PreferDefaultHinting);
    TZoom::instance().setFactor(2);
    EXPECT_NE(QApplication::font().hintingPreference(), QFont::PreferDefaultHinting) << "kept once zoomed";
}

}  // namespace
