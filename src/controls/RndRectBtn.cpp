#include "controls/RndRectBtn.h"

#include "controls/PixelScale.h"
#include "platform/ColorToRGB.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// One band of the bevel: a rounded outline laid with a 3-pixel pen on the client rectangle
// (0, 0, W, H) grown by these amounts. Every rectangle overhangs two sides, so only the inner
// part of each outline lands on the button. Drawn in this order; pushed, each colour takes the
// rectangle of its partner (light with shadow, highlight with dark shadow).
struct BevelBand {
    TColor TRndRectBtn::BevelColours::*atRest;
    TColor TRndRectBtn::BevelColours::*pushed;
    int left, top, right, bottom;
};

constexpr std::array<BevelBand, 4> bevelBands{{
    {&TRndRectBtn::BevelColours::light, &TRndRectBtn::BevelColours::shadow, 0, 0, 2, 2},
    {&TRndRectBtn::BevelColours::shadow, &TRndRectBtn::BevelColours::light, -2, -2, 0, 0},
    {&TRndRectBtn::BevelColours::highlight, &TRndRectBtn::BevelColours::darkShadow, -1, -1, 3, 3},
    {&TRndRectBtn::BevelColours::darkShadow, &TRndRectBtn::BevelColours::highlight, -3, -3, 1, 1},
}};

constexpr int bevelPenWidth = 3;

QColor rgbColour(TColor rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The outline a 3-pixel pen follows for the rectangle (left, top)-(right, bottom): through the
// centres of its first and last columns and rows, so the pen covers one pixel either side.
QPainterPath roundedOutline(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    const int width = right - left;
    const int height = bottom - top;
    const QRectF box(left + 0.5, top + 0.5, width - 1, height - 1);
    const double xRadius = std::min(std::abs(ellipseWidth), width) / 2.0;
    const double yRadius = std::min(std::abs(ellipseHeight), height) / 2.0;
    QPainterPath path;
    path.addRoundedRect(box, xRadius, yRadius);
    return path;
}

// The one-pixel checkerboard of the focus marks, anchored at the client origin: where x + y is
// odd the pixel is inverted (white), elsewhere it is XORed with the caption's colour, which
// leaves it alone for black text.
QBrush focusPattern(const QColor& textColour)
{
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x + y) % 2 != 0 ? 0xFFFFFFFFu : textColour.rgb());
    return QBrush(pattern);
}

}  // namespace

TRndRectBtn::TRndRectBtn(QWidget* parent) : QPushButton(parent)
{
    // The ellipse and focus-mark storages start at 20, 20 and on through their initialisers;
    // no shape is applied until the button first gets its size.
    resize(75, 25);
}

TColor TRndRectBtn::Color() const
{
    if (m_colorAssigned)
        return m_color;
    if (const QWidget* parent = parentWidget())
        return fromQColor(parent->palette().color(parent->backgroundRole()));
    return m_color;
}

void TRndRectBtn::setColor(TColor colour)
{
    if (colour == Color())
        return;
    m_color = colour;
    m_colorAssigned = true;
    update();
}

void TRndRectBtn::setEllipseWidth(int width)
{
    if (width == m_ellipseWidth)
        return;
    m_ellipseWidth = width;
    ApplyShape();
    update();
}

void TRndRectBtn::setEllipseHeight(int height)
{
    if (height == m_ellipseHeight)
        return;
    m_ellipseHeight = height;
    ApplyShape();
    update();
}

void TRndRectBtn::setFocusMark(bool focusMark)
{
    if (focusMark == m_focusMark)
        return;
    m_focusMark = focusMark;
    update();
}

void TRndRectBtn::SetButtonStyle(bool ADefault)
{
    if (ADefault == m_defaultLook)
        return;
    m_defaultLook = ADefault;
    repaint();
}

TRndRectBtn::BevelColours TRndRectBtn::bevelColours(TColor rgb)
{
    const auto value = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    const auto channel = [value](int shift) { return (value >> shift) & 0xFFu; };
    const auto assemble = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return static_cast<TColor>(r | (g << 8) | (b << 16));
    };

    // Highlight: a quarter of the way from the colour to white; light: two thirds of the way;
    // shadow: three quarters of the colour; dark shadow: half of it. Every division truncates.
    const std::uint32_t inverse = ~value & 0xFFFFFFu;
    BevelColours colours{};
    colours.highlight = static_cast<TColor>(((inverse >> 2) & 0x3F3F3Fu) ^ 0xFFFFFFu);
    colours.light = static_cast<TColor>(
        static_cast<std::uint32_t>(
            assemble((inverse & 0xFF) * 2 / 3, ((inverse >> 8) & 0xFF) * 2 / 3, ((inverse >> 16) & 0xFF) * 2 / 3))
        ^ 0xFFFFFFu);
    colours.shadow = assemble(channel(0) * 3 / 4, channel(8) * 3 / 4, channel(16) * 3 / 4);
    colours.darkShadow = static_cast<TColor>((value >> 1) & 0x7F7F7Fu);
    return colours;
}

QRegion TRndRectBtn::roundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The desktop's rounded regions leave out the last column and row of the rectangle given.
    --right;
    --bottom;
    if (right <= left || bottom <= top)
        return QRegion();
    const int ellipseW = std::min(right - left, std::abs(ellipseWidth));
    const int ellipseH = std::min(bottom - top, std::abs(ellipseHeight));
    if (ellipseW < 2 || ellipseH < 2)
        return QRegion(left, top, right - left, bottom - top);

    // Pixel by pixel: a pixel belongs to the shape when its centre does.
    const double a = ellipseW / 2.0;
    const double b = ellipseH / 2.0;
    QRegion region;
    for (int y = top; y < bottom; ++y) {
        const double centreY = y + 0.5;
        double dy = 0.0;
        if (centreY < top + b)
            dy = top + b - centreY;
        else if (centreY > bottom - b)
            dy = centreY - (bottom - b);
        const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
        const int first = static_cast<int>(std::ceil(left + a - dx - 0.5));
        const int last = static_cast<int>(std::floor(right - a + dx - 0.5));
        if (last >= first)
            region += QRect(first, y, last - first + 1, 1);
    }
    return region;
}

void TRndRectBtn::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int n = pixelScale(this);
    if (n == 1) {
        DrawFace(painter, size());
        return;
    }
    // Zoomed, the face is drawn as designed and shown with each of its pixels an n x n square.
    QImage face(size() / n, QImage::Format_RGB32);
    face.fill(Qt::black);
    {
        QPainter designed(&face);
        QFont font = this->font();
        font.setPixelSize(std::max(1, font.pixelSize() / n));
        designed.setFont(font);
        DrawFace(designed, face.size());
    }
    drawInSquares(painter, QPoint(0, 0), face, face.rect(), n);
}

void TRndRectBtn::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    ApplyShape();
}

void TRndRectBtn::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange: update(); break;
    default: break;
    }
}

void TRndRectBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double-click presses the button like the first, so a double-click
    // is two clicks. Where the platform has already delivered that press on its own, the
    // button is down and there is nothing more to do.
    if (isDown()) {
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void TRndRectBtn::keyPressEvent(QKeyEvent* event)
{
    // Enter on the focused button clicks it, as on the desktop's dialogs; QPushButton does so
    // only for default or auto-default buttons. The keypad's Enter carries the keypad modifier
    // and is an Enter all the same.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !autoDefault() && !isDefault()) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TRndRectBtn::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    SetButtonStyle(true);
}

void TRndRectBtn::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    SetButtonStyle(isDefault());
}

void TRndRectBtn::ApplyShape()
{
    // The designed shape, every pixel of it n x n while zoomed.
    const int n = pixelScale(this);
    setMask(scaledRegion(
        roundRectRegion(0, 0, width() / n + 1, height() / n + 1, m_ellipseWidth, m_ellipseHeight), n));
}

void TRndRectBtn::DrawFace(QPainter& painter, QSize size)
{
    enum class Look { Normal, Pushed, Disabled };
    const int w = size.width();
    const int h = size.height();
    // A disabled button never looks pushed.
    const Look look = !isEnabled() ? Look::Disabled : isDown() ? Look::Pushed : Look::Normal;
    const bool focused = hasFocus();

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const TColor face = Color();
    painter.fillRect(QRect(QPoint(0, 0), size), toQColor(face));

    const BevelColours colours = bevelColours(ColorToRGB(face));
    painter.setBrush(Qt::NoBrush);
    for (const BevelBand& band : bevelBands) {
        const TColor pen = colours.*(look == Look::Pushed ? band.pushed : band.atRest);
        painter.setPen(QPen(rgbColour(pen), bevelPenWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(roundedOutline(band.left, band.top, w + band.right, h + band.bottom, m_ellipseWidth + 4,
                                        m_ellipseHeight + 4));
    }

    QColor textColour = palette().color(foregroundRole());
    const QString caption = text();
    if (!caption.isEmpty()) {
        // The caption is wrapped to the face less a 4-pixel margin either side, and the block
        // is centred on the whole height; a caption too tall starts above the margin and is
        // cut off 2 pixels above the bottom.
        const QRect margins(4, 2, w - 8, h - 4);
        const int textHeight = QFontMetrics(painter.font()).boundingRect(margins, Qt::TextWordWrap, caption).height();
        const int textTop = (2 + (h - 2) - textHeight) / 2;
        QRect textRect(QPoint(4, textTop), QPoint(w - 4 - 1, h - 2 - 1));
        const auto drawCaption = [&](const QRect& where, const QColor& colour) {
            painter.save();
            painter.setClipRect(where, Qt::IntersectClip);
            painter.setPen(colour);
            painter.drawText(where, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
            painter.restore();
        };
        switch (look) {
        case Look::Normal: drawCaption(textRect, textColour); break;
        case Look::Pushed: drawCaption(textRect.translated(1, 1), textColour); break;
        case Look::Disabled:
            drawCaption(textRect.translated(1, 1), toQColor(clHighlightText));
            textColour = toQColor(clGrayText);
            drawCaption(textRect, textColour);
            break;
        }
    }

    if (focused && m_focusMark)
        drawFocusMark(painter, size, textColour);
}

void TRndRectBtn::drawFocusMark(QPainter& painter, QSize size, const QColor& textColour)
{
    const int w = size.width();
    const int h = size.height();
    QRegion ring;
    QColor evenPixels = textColour;
    if (m_ellipseWidth * m_ellipseHeight == 0) {
        // The desktop's dotted focus rectangle, 3 pixels inside the edge; it only inverts.
        const QRect frame(3, 3, w - 6, h - 6);
        ring = QRegion(frame) - QRegion(frame.adjusted(1, 1, -1, -1));
        evenPixels = Qt::black;
    } else {
        // A one-pixel rounded ring: the rounded region 3 pixels in, less the one 4 pixels in.
        ring = roundRectRegion(3, 3, w - 3, h - 3, m_ellipseWidth - 6, m_ellipseHeight - 6)
            - roundRectRegion(4, 4, w - 4, h - 4, m_ellipseWidth - 8, m_ellipseHeight - 8);
    }
    painter.save();
    painter.setClipRegion(ring, Qt::IntersectClip);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(3, 3, w - 6, h - 6), focusPattern(evenPixels));
    painter.restore();
}
