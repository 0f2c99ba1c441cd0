#pragma once

#include "base/TColor.h"

#include <QLabel>

#include <functional>

// A label that behaves as a link: the hand pointer, a hot colour while the pointer is over it,
// a pushed colour while it is pressed and, with Executable on, every press opens its caption
// with the desktop's default handler for it.
class TURLLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool Executable READ Executable WRITE setExecutable)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE setHotTrack)
    Q_PROPERTY(TColor HotColor READ HotColor WRITE setHotColor)
    Q_PROPERTY(TColor PushedColor READ PushedColor WRITE setPushedColor)

public:
    // Opens a caption; the result says whether the desktop took it, and the label ignores it.
    using Opener = std::function<bool(const QString& target)>;

    explicit TURLLabel(QWidget* parent = nullptr);
    explicit TURLLabel(const QString& text, QWidget* parent = nullptr);

    bool Executable() const { return m_executable; }
    void setExecutable(bool executable);

    bool HotTrack() const { return m_hotTrack; }
    void setHotTrack(bool hotTrack);

    TColor HotColor() const { return m_hotColor; }
    void setHotColor(TColor colour);

    TColor PushedColor() const { return m_pushedColor; }
    void setPushedColor(TColor colour);

    // The text colour (the palette's WindowText), as last set through setFontColor.
    TColor fontColor() const { return m_fontColor; }
    void setFontColor(TColor colour);

    // Replaces the way captions are opened, for every link label; an empty opener restores the
    // desktop's own.
    static void setOpener(Opener opener);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openCaption();

    bool m_executable = false;
    bool m_hotTrack = true;
    TColor m_savedColor = clBlack;  // SavedColor: black until the pointer first enters hot-tracked
    TColor m_hotColor = clAqua;
    TColor m_pushedColor = clRed;
    TColor m_fontColor = clWindowText;
};
