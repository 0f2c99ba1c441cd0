#pragma once

#include "base/TColor.h"

#include <QPushButton>
#include <QRegion>

class QPainter;

// A push button that draws itself: a face in Color, a rounded bevel raised at rest and sunken
// while held down, a word-wrapped centred caption (embossed when disabled) and, with the focus,
// an optional dotted rounded ring. The widget is cut to its rounded shape, so the corners show
// the parent and pass their clicks to it. Pressing, clicking and keyboard handling are
// QPushButton's own.
class TRndRectBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE setColor)
    Q_PROPERTY(int EllipseWidth READ EllipseWidth WRITE setEllipseWidth)
    Q_PROPERTY(int EllipseHeight READ EllipseHeight WRITE setEllipseHeight)
    Q_PROPERTY(bool FocusMark READ FocusMark WRITE setFocusMark)

public:
    // The four pen colours of the bevel, all plain RGB, from the outer line inwards.
    struct BevelColours {
        TColor highlight;
        TColor light;
        TColor shadow;
        TColor darkShadow;
    };

    explicit TRndRectBtn(QWidget* parent = nullptr);

    // The face colour. Until it is assigned the button shows its parent's background colour.
    TColor Color() const;
    void setColor(TColor colour);

    int EllipseWidth() const { return m_ellipseWidth; }
    void setEllipseWidth(int width);

    int EllipseHeight() const { return m_ellipseHeight; }
    void setEllipseHeight(int height);

    bool FocusMark() const { return m_focusMark; }
    void setFocusMark(bool focusMark);

    // The default-button look the focus handling last asked for. It repaints when it changes
    // but draws no differently: a default button looks like any other.
    void SetButtonStyle(bool ADefault);

    static BevelColours bevelColours(TColor rgb);

    // The pixels of a rounded-rectangle region given as the desktop's region call takes it:
    // the right and bottom coordinates lie one beyond the last column and row plus one, and the
    // corner ellipse is limited to the rectangle's size. An ellipse under 2 pixels in either
    // direction gives a plain rectangle.
    static QRegion roundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyShape();
    // Both draw at the button's designed size, in designed pixels.
    void DrawFace(QPainter& painter, QSize size);
    void drawFocusMark(QPainter& painter, QSize size, const QColor& textColour);

    TColor m_color = clWindow;
    bool m_colorAssigned = false;
    int m_ellipseWidth = 20;
    int m_ellipseHeight = 20;
    bool m_focusMark = true;
    bool m_defaultLook = false;
};
