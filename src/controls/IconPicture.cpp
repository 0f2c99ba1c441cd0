/*
 * Paints a label's pixmap itself, so QLabel's alignment and scaling don't apply.
 */
#include "controls/IconPicture.h"

#include <QPainter>

void IconPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A null pixmap draws nothing.
    painter.drawPixmap(contentsRect().topLeft(), pixmap());
}
