#include "platform/ColorToRGB.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace {

struct SystemColourRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's system colour indices, in their numbering, mapped to the palette role that
// plays the same part in a Qt desktop. Captions, borders and the desktop itself have no role
// of their own; they borrow the nearest one.
constexpr std::array<SystemColourRole, 31> systemColourRoles{{
    {QPalette::Active, QPalette::Button},  // 0 scroll bar
    {QPalette::Active, QPalette::Dark},  // 1 desktop background
    {QPalette::Active, QPalette::Highlight},  // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},  // 3 inactive caption
    {QPalette::Active, QPalette::Window},  // 4 menu
    {QPalette::Active, QPalette::Base},  // 5 clWindow
    {QPalette::Active, QPalette::Shadow},  // 6 window frame
    {QPalette::Active, QPalette::WindowText},  // 7 menu text
    {QPalette::Active, QPalette::Text},  // 8 clWindowText
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},  // 10 active border
    {QPalette::Inactive, QPalette::Window},  // 11 inactive border
    {QPalette::Active, QPalette::Mid},  // 12 application workspace
    {QPalette::Active, QPalette::Highlight},  // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 clHighlightText
    {QPalette::Active, QPalette::Button},  // 15 clBtnFace
    {QPalette::Active, QPalette::Dark},  // 16 button shadow
    {QPalette::Disabled, QPalette::Text},  // 17 clGrayText
    {QPalette::Active, QPalette::ButtonText},  // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {QPalette::Active, QPalette::Light},  // 20 button highlight
    {QPalette::Active, QPalette::Shadow},  // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},  // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},  // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},  // 24 tooltip background
    {QPalette::Active, QPalette::Button},  // 25 unused by the desktop
    {QPalette::Active, QPalette::Link},  // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},  // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},  // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},  // 29 menu highlight
    {QPalette::Active, QPalette::Window},  // 30 menu bar
}};

}  // namespace

TColor ColorToRGB(TColor colour)
{
    if (!isSystemColor(colour))
        return colour;
    // Only the low byte is the index, as the desktop reads it; unknown indices fall back to
    // the window background rather than to some arbitrary colour.
    const auto index = static_cast<std::size_t>(colour & 0xFF);
    const SystemColourRole entry = index < systemColourRoles.size()
        ? systemColourRoles[index]
        : SystemColourRole{QPalette::Active, QPalette::Window};
    return fromQColor(QGuiApplication::palette().color(entry.group, entry.role));
}

QColor toQColor(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor fromQColor(const QColor& colour)
{
    return static_cast<TColor>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}
