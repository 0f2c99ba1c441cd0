#pragma once

#include <QPointer>
#include <QWidget>

// The on-screen stand-in for one of the program's windows while it is zoomed. The window itself
// stays alive at its designed size, kept off the desktop, so its widgets, timers and state go on
// untouched; the host shows its picture with every pixel made an n x n square and hands the
// player's mouse and keys back to it at the designed positions. Qt's own scaling cannot do this:
// it draws text and outlines afresh at the larger size, and it is fixed when the program starts.
class TZoomHost : public QWidget {
    Q_OBJECT

public:
    TZoomHost(QWidget* window, int factor, QWidget* parentHost);
    ~TZoomHost() override;

    QWidget* window1x() const { return m_window; }
    int factor() const { return m_factor; }
    // Grows or shrinks the host about its centre.
    void setFactor(int factor);

    // The window's own picture at its designed size, at the display's pixel ratio.
    QImage picture1x() const;
    // Every pixel of image made a factor x factor square.
    static QImage scaledNearest(const QImage& image, int factor);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void forwardMouse(QMouseEvent* event);
    void forwardKey(QKeyEvent* event);
    void hover(QWidget* under, QPointF at, QPointF global);
    void fitToWindow(QPoint centre);
    QWidget* widgetAt(QPointF at) const;

    QPointer<QWidget> m_window;
    int m_factor = 1;
    QPointer<QWidget> m_pressed;  // takes the rest of a press, as the desktop's mouse grab does
    QPointer<QWidget> m_under;  // the widget the pointer is over, for enter, leave and hover
};
