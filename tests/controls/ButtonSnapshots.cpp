// Writes 8x enlarged pictures of the stop buttons (33 x 29, ellipse 40 x 40) at rest and pushed,
// and of a captioned button with the focus ring and disabled, on a grey backdrop so the cut-off
// corners show, for a look by eye.
//   button_snapshots <output folder>

#include "controls/RndRectBtn.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

enum class Kind { StopButton, Focused, Disabled };

// The button is a child of the local backdrop, so it goes away with it when the function returns.
// Nothing but the enlarged image survives a call.
QImage snapshot(TColor colour, bool pushed, Kind kind = Kind::StopButton)
{
    QWidget backdrop;
    // Each size leaves a margin of 8 pixels around the button: 33 + 16 = 49 by 29 + 16 = 45, and
    // 75 + 16 = 91 by 25 + 16 = 41.
    backdrop.setFixedSize(kind == Kind::StopButton ? QSize(49, 45) : QSize(91, 41));
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, QColor(0x70, 0x70, 0x70));
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);

    auto* button = new TRndRectBtn(&backdrop);
    if (kind == Kind::StopButton) {
        button->setGeometry(8, 8, 33, 29);
        button->setEllipseWidth(40);
        button->setEllipseHeight(40);
        button->setFocusMark(false);
    } else {
        button->setGeometry(8, 8, 75, 25);
        button->setText(QStringLiteral("Go"));
        button->setEnabled(kind != Kind::Disabled);
    }
    button->setColor(colour);
    button->setDown(pushed);
    backdrop.show();
    backdrop.activateWindow();
    // A widget has the focus only while its window is active, so the ring depends on this wait. It
    // is bounded: after 100 rounds the picture is taken anyway.
    for (int round = 0; round < 100 && !backdrop.isActiveWindow(); ++round)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (kind == Kind::Focused)
        button->setFocus();
    QApplication::processEvents();
    const QImage image = backdrop.grab().toImage();
    // The fast transformation repeats pixels without blending, so each one becomes a sharp 8 x 8
    // block; 49 x 45 grows to 392 x 360.
    return image.scaled(image.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before the QApplication below is constructed, which is when Qt
    // reads them.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    struct Shot {
        const char* name;
        TColor colour;
        bool pushed;
        // The default lets the stop button rows leave this field out.
        Kind kind = Kind::StopButton;
    };
    const Shot shots[] = {
        {"stop-button-purple-rest.png", clPurple, false},
        {"stop-button-purple-pushed.png", clPurple, true},
        {"stop-button-fuchsia-rest.png", clFuchsia, false},
        {"stop-button-fuchsia-pushed.png", clFuchsia, true},
        {"go-button-focused.png", clBtnFace, false, Kind::Focused},
        {"go-button-disabled.png", clBtnFace, false, Kind::Disabled},
    };
    for (const Shot& shot : shots) {
        const QString path = folder.filePath(QString::fromLatin1(shot.name));
        // The first picture that cannot be saved ends the run with exit code 1; those written
        // before it stay. The folder is not created here.
        if (!snapshot(shot.colour, shot.pushed, shot.kind).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
