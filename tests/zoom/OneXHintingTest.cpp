#include "zoom/OneXHinting.h"
#include "zoom/Zoom.h"

#include <QApplication>
#include <QFont>
#include <QtGui/private/qfontengine_p.h>

#include <gtest/gtest.h>

namespace {

// The application's font at a size nothing else in this process loads.
QFont freshFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

TEST(OneXHinting, AFontFirstLoadedZoomedIsHintedAsAt1x)
{
    const std::optional<int> oneX = hintStyleOf(freshFont(29));
    if (!oneX)
        GTEST_SKIP() << "the fonts here are not FreeType's";
    if (oneX == QFontEngine::HintNone)
        GTEST_SKIP() << "this desktop hints no font at 1x: there is no hinting to keep";
    keepOneXHinting();
    TZoom::instance().setFactor(2);
    ASSERT_EQ(TZoom::instance().factor(), 2);
    EXPECT_EQ(hintStyleOf(freshFont(41)), oneX);
    TZoom::instance().setFactor(1);
    EXPECT_EQ(hintStyleOf(freshFont(43)), oneX) << "and back at 1x";
}

}  // namespace
