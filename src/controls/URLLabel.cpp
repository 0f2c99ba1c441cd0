#include "controls/URLLabel.h"

#include "platform/ColorToRGB.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {

bool openWithDesktop(const QString& target)
{
    // The whole caption is one argument for the desktop's handler; nothing is ever run
    // through a shell.
    return QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

TURLLabel::Opener& currentOpener()
{
    static TURLLabel::Opener opener = openWithDesktop;
    return opener;
}

// Assistive tools should announce the label as a link, named by its caption.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleLinkFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TURLLabel") && object && object->isWidgetType())
        return new AccessibleLink(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

TURLLabel::TURLLabel(QWidget* parent) : TURLLabel(QString(), parent) {}

TURLLabel::TURLLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleLinkFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
}

void TURLLabel::setExecutable(bool executable) { m_executable = executable; }

void TURLLabel::setHotTrack(bool hotTrack)
{
    if (hotTrack == m_hotTrack)
        return;
    m_hotTrack = hotTrack;
    update();
}

void TURLLabel::setHotColor(TColor colour)
{
    if (colour == m_hotColor)
        return;
    m_hotColor = colour;
    update();
}

void TURLLabel::setPushedColor(TColor colour)
{
    if (colour == m_pushedColor)
        return;
    m_pushedColor = colour;
    update();
}

void TURLLabel::setFontColor(TColor colour)
{
    m_fontColor = colour;
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, toQColor(colour));
    setPalette(textPalette);
    update();
}

void TURLLabel::setOpener(Opener opener) { currentOpener() = opener ? std::move(opener) : Opener(openWithDesktop); }

void TURLLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (!m_hotTrack)
        return;
    m_savedColor = m_fontColor;
    setFontColor(m_hotColor);
}

void TURLLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (m_hotTrack)
        setFontColor(m_savedColor);
}

void TURLLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    // The press is the link's, not the parent's (a plain label would pass it on).
    event->accept();
    if (m_hotTrack)
        setFontColor(m_pushedColor);
    if (m_executable)
        openCaption();
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    event->accept();
    if (!m_hotTrack)
        return;
    // The label holds the pointer from press to release, so the release says where the pointer
    // is now, also when it was dragged off before letting go. A Wayland client knows the pointer
    // only from its own events, never from a global cursor position.
    setFontColor(rect().contains(event->position().toPoint()) ? m_hotColor : m_savedColor);
}

void TURLLabel::openCaption()
{
    // Whether the desktop could open it makes no difference to the label.
    (void)currentOpener()(text());
}
