#include "zoom/ZoomHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The chain from a widget up to its window, innermost first.
std::vector<QWidget*> chainOf(QWidget* widget)
{
    std::vector<QWidget*> chain;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.push_back(w);
    return chain;
}

bool contains(const std::vector<QWidget*>& chain, const QWidget* widget)
{
    return std::find(chain.begin(), chain.end(), widget) != chain.end();
}

}  // namespace

TZoomHost::TZoomHost(QWidget* window, int factor, QWidget* parentHost)
    : QWidget(parentHost, window->windowFlags()),
      m_window(window),
      m_factor(factor)
{
    setWindowTitle(window->windowTitle());
    setWindowIcon(window->windowIcon());
    setWindowModality(window->windowModality());
    // The window decides whether closing it ends the program; the host only passes the close on.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    if (window->windowModality() != Qt::NonModal && window->windowHandle()) {
        // Qt counts the modal window kept off the desktop as modal too, and it would block its
        // own host like any other window; as the window's transient child the host is exempt.
        create();
        windowHandle()->setTransientParent(window->windowHandle());
    }
    window->installEventFilter(this);
    fitToWindow(window->frameGeometry().center());
}

TZoomHost::~TZoomHost()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void TZoomHost::setFactor(int factor)
{
    if (factor == m_factor)
        return;
    m_factor = factor;
    fitToWindow(frameGeometry().center());
    update();
}

void TZoomHost::fitToWindow(QPoint centre)
{
    if (!m_window)
        return;
    const QSize size = m_window->size() * m_factor;
    setFixedSize(size);
    // Centred where the window was, but kept on the screen: a 4x About box can be larger than
    // a small screen, and then its top left corner is what must stay in reach.
    QPoint topLeft = centre - QPoint(size.width() / 2, size.height() / 2);
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        topLeft.setX(std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - size.width() - frame.width())));
        topLeft.setY(std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - size.height() - frame.height())));
    }
    move(topLeft);
}

QImage TZoomHost::picture1x() const
{
    if (!m_window)
        return {};
    const qreal ratio = devicePixelRatioF();
    QImage picture(m_window->size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    m_window->render(&picture);
    return picture;
}

QImage TZoomHost::scaledNearest(const QImage& image, int factor)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage scaled(source.width() * factor, source.height() * factor, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* first = reinterpret_cast<QRgb*>(scaled.scanLine(y * factor));
        for (int x = 0; x < source.width(); ++x)
            for (int i = 0; i < factor; ++i)
                first[x * factor + i] = from[x];
        for (int i = 1; i < factor; ++i)
            std::memcpy(scaled.scanLine(y * factor + i), first, static_cast<std::size_t>(scaled.bytesPerLine()));
    }
    scaled.setDevicePixelRatio(image.devicePixelRatio());
    return scaled;
}

void TZoomHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), scaledNearest(picture1x(), m_factor));
}

bool TZoomHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // Something in the window wants repainting: its picture here is out of date.
        update();
        break;
    case QEvent::Resize:
        fitToWindow(frameGeometry().center());
        update();
        break;
    case QEvent::WindowTitleChange: setWindowTitle(m_window->windowTitle()); break;
    case QEvent::WindowIconChange: setWindowIcon(m_window->windowIcon()); break;
    case QEvent::Hide: {
        // As at 1x, the keys go back to the owner when a box goes away; the desktop would hand
        // them to the window's own (absent) owner window instead.
        // Later, once the box has left Qt's list of modal windows, which refuses activation to
        // the windows a modal one blocks.
        // Qt has already deactivated the window itself by now; the desktop's focus is the host's.
        const bool hadKeys
            = QGuiApplication::focusWindow() == windowHandle() || QApplication::activeWindow() == m_window;
        hide();
        if (hadKeys && parentWidget())
            QMetaObject::invokeMethod(parentWidget(), &QWidget::activateWindow, Qt::QueuedConnection);
        break;
    }
    default: break;
    }
    return false;
}

bool TZoomHost::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Before QWidget's own handling, which would take Tab for the host's (absent) children.
        forwardKey(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::WindowActivate:
        // The window, not its host, is the active one for Qt: its focus widget holds the focus
        // and its own key bindings (window shortcuts) match the keys the host receives.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_window && isActiveWindow())
                    QApplication::setActiveWindow(m_window);
            },
            Qt::QueuedConnection);
        break;
    default: break;
    }
    return QWidget::event(event);
}

void TZoomHost::forwardKey(QKeyEvent* event)
{
    if (!m_window)
        return;
    QWidget* receiver = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(), static_cast<quint16>(event->count()),
                   event->device());
    QCoreApplication::sendEvent(receiver, &copy);
}

QWidget* TZoomHost::widgetAt(QPointF at) const
{
    // childAt honours the widgets' masks, so a click beside a rounded button's oval reaches
    // whatever lies beneath it, as on the desktop.
    QWidget* child
        = m_window->childAt(QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))));
    return child ? child : m_window.data();
}

void TZoomHost::forwardMouse(QMouseEvent* event)
{
    if (!m_window)
        return;
    event->accept();
    const QPointF at = event->position() / m_factor;
    QWidget* under = widgetAt(at);
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && !m_pressed)
        m_pressed = under;
    QWidget* receiver = m_pressed ? m_pressed.data() : under;
    if (!m_pressed)
        hover(under, at, event->globalPosition());

    if (press) {
        // A press focuses the first widget up the chain that takes the focus by clicks.
        for (QWidget* w : chainOf(receiver)) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        }
    }

    const QPointF local = at - QPointF(receiver->mapTo(m_window, QPoint(0, 0)));
    QMouseEvent copy(event->type(), local, at, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers(), event->pointingDevice());
    QPointer<QWidget> guard(receiver);
    QCoreApplication::sendEvent(receiver, &copy);

    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) {
        m_pressed = nullptr;
        if (m_window)
            hover(widgetAt(at), at, event->globalPosition());
    }
}

void TZoomHost::hover(QWidget* under, QPointF at, QPointF global)
{
    if (under == m_under) {
        if (under && under->testAttribute(Qt::WA_Hover)) {
            const QPointF local = at - QPointF(under->mapTo(m_window, QPoint(0, 0)));
            QHoverEvent move(QEvent::HoverMove, local, global, local);
            QCoreApplication::sendEvent(under, &move);
        }
        return;
    }
    const std::vector<QWidget*> left = m_under ? chainOf(m_under) : std::vector<QWidget*>{};
    const std::vector<QWidget*> entered = under ? chainOf(under) : std::vector<QWidget*>{};
    m_under = under;
    for (QWidget* w : left) {
        if (contains(entered, w))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), global, QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hoverLeave);
        }
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        QWidget* w = *it;
        if (contains(left, w))
            continue;
        const QPointF local = at - QPointF(w->mapTo(m_window, QPoint(0, 0)));
        w->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent enter(local, at, global);
        QCoreApplication::sendEvent(w, &enter);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverEnter(QEvent::HoverEnter, local, global, QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hoverEnter);
        }
    }
    setCursor(under ? under->cursor() : QCursor(Qt::ArrowCursor));
}

void TZoomHost::mousePressEvent(QMouseEvent* event) { forwardMouse(event); }
void TZoomHost::mouseReleaseEvent(QMouseEvent* event) { forwardMouse(event); }
void TZoomHost::mouseDoubleClickEvent(QMouseEvent* event) { forwardMouse(event); }
void TZoomHost::mouseMoveEvent(QMouseEvent* event) { forwardMouse(event); }

void TZoomHost::leaveEvent(QEvent*)
{
    if (!m_pressed && m_window)
        hover(nullptr, {}, {});
}

void TZoomHost::closeEvent(QCloseEvent* event)
{
    // The window answers the close as it would its own (the main window quits, a dialog goes
    // away); its hiding then hides the host.
    event->ignore();
    if (m_window)
        m_window->close();
}
