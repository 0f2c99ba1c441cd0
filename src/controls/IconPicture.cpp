/*
 * Paints the label's pixmap without calling QLabel's own painting, so text and alignment set on it
 * are ignored.
 */
#include "controls/IconPicture.h"

#include "controls/PixelScale.h"

#include <QPainter>

void IconPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int n = pixelScale(this);
    const QImage picture = pixmap().toImage();
    drawInSquares(painter, contentsRect().topLeft(), picture, picture.rect(), n);
}
