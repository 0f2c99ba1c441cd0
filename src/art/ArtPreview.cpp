// artpreview: draws contact sheets of every built-in picture so the art can be judged by eye.
// Run through the art_preview target; it writes PNGs into the folder given as its argument:
//   art_preview_8x.png   every frame at 8x, labelled
//   art_orders_4x.png    the win shows and the sulk show in the order the game plays the frames
//   art_reels_1x.png     the reel symbols and the main window's top row as the player sees them
//   art_reels_4x.png     the same at 4x
//   art_icons.png        both icons at 1x and 8x over light and dark backgrounds

#include "art/Pictures.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <vector>

namespace {

const QColor kPaper(0xF0, 0xF0, 0xE8);
const QColor kInk(0x20, 0x20, 0x20);
const QColor kGameGreen(0x00, 0x80, 0x00);

struct Sheet {
    const char* path;
    const char* title;
    const char* frames[3];
};

const Sheet kSheets[] = {
    {Pictures::watchSheet, "Image2 Watch", {"0 watching", "1 tense", "2 fired up"}},
    {Pictures::idleSheet, "Image3 Idle", {"0 idle", "1 wave", "2 wave other"}},
    {Pictures::sulkSheet, "Image4 Sulk", {"0 sulk", "1 sulk", "2 sulk"}},
    {Pictures::danceSheetA, "Image5 DanceA", {"0 dance", "1 dance", "2 dance"}},
    {Pictures::danceSheetB, "Image6 DanceB", {"0 beam", "1 beam", "2 beam"}},
};

const char* const kSymbols[4] = {"0 standing", "32 fallen", "64 blushing", "96 sunglasses"};

QImage load(const char* path)
{
    QImage image(QString::fromLatin1(path));
    if (image.isNull())
        std::fprintf(stderr, "artpreview: cannot decode %s\n", path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The 31x31 part of a sheet frame that the mascot box shows.
QImage sheetFrame(const QImage& sheet, int frame) { return sheet.copy(0, frame * 32, 31, 31); }
QImage reelCell(const QImage& strip, int offset) { return strip.copy(0, offset, 32, 32); }

void drawScaled(QPainter& p, int x, int y, const QImage& image, int scale)
{
    p.drawImage(QRect(x, y, image.width() * scale, image.height() * scale), image);
}

void label(QPainter& p, int x, int y, const QString& text)
{
    p.setPen(kInk);
    p.drawText(x, y, text);
}

bool save(const QImage& image, const QString& dir, const char* name)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    if (!image.save(path)) {
        std::fprintf(stderr, "artpreview: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QImage contactSheet(const QImage& strip, const std::vector<QImage>& sheets)
{
    constexpr int scale = 8, cell = 32 * scale, gap = 16, top = 28;
    constexpr int rowHeight = top + cell + gap;
    QImage out(gap + 4 * (cell + gap), gap + 6 * rowHeight, QImage::Format_ARGB32);
    out.fill(kPaper);
    QPainter p(&out);
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);

    int y = gap;
    for (int i = 0; i < 4; ++i) {
        const int x = gap + i * (cell + gap);
        label(p, x, y + 18, QStringLiteral("Image1 reel %1").arg(QString::fromLatin1(kSymbols[i])));
        drawScaled(p, x, y + top, reelCell(strip, i * 32), scale);
    }
    y += rowHeight;
    for (std::size_t s = 0; s < sheets.size(); ++s, y += rowHeight) {
        for (int f = 0; f < 3; ++f) {
            const int x = gap + f * (cell + gap);
            label(p, x, y + 18,
                  QStringLiteral("%1 %2").arg(QString::fromLatin1(kSheets[s].title),
                                              QString::fromLatin1(kSheets[s].frames[f])));
            drawScaled(p, x, y + top, sheetFrame(sheets[s], f), scale);
        }
    }
    return out;
}

// Each show as the game plays it, one 200 ms step after another, left to right.
QImage playOrders(const std::vector<QImage>& sheets)
{
    struct Order {
        const char* title;
        int sheet;
        std::vector<int> frames;
    };
    const std::vector<Order> orders = {
        {"win show, SpeedDraw 2-3: DanceA 0,1,2,1 (twice)", 3, {0, 1, 2, 1, 0, 1, 2, 1}},
        {"win show, SpeedDraw 4-5: DanceB 0,1,0,2 (twice)", 4, {0, 1, 0, 2, 0, 1, 0, 2}},
        {"win show, SpeedDraw 0-1: Idle 0,1,0,2 (twice)", 1, {0, 1, 0, 2, 0, 1, 0, 2}},
        {"near miss: Sulk 1,0,2,0,1,0,2 then Idle 0", 2, {1, 0, 2, 0, 1, 0, 2, -1}},
        {"a game: Watch 0, Watch 1 (two agree), Idle 0, Watch 2 (drought)", 0, {0, 1, -1, 2}},
    };
    constexpr int scale = 4, cell = 31 * scale, gap = 12, top = 24;
    constexpr int rowHeight = top + cell + gap;
    QImage out(gap + 8 * (cell + gap), gap + static_cast<int>(orders.size()) * rowHeight, QImage::Format_ARGB32);
    out.fill(kPaper);
    QPainter p(&out);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    int y = gap;
    for (const Order& order : orders) {
        label(p, gap, y + 16, QString::fromLatin1(order.title));
        for (std::size_t i = 0; i < order.frames.size(); ++i) {
            const int f = order.frames[i];
            // -1 stands for the idle face the show ends on.
            const QImage frame = f < 0 ? sheetFrame(sheets[1], 0) : sheetFrame(sheets[order.sheet], f);
            drawScaled(p, gap + static_cast<int>(i) * (cell + gap), y + top, frame, scale);
        }
        y += rowHeight;
    }
    return out;
}

// The main window's top row: three reels on their black frames and the mascot box, on green.
void drawWindowRow(QPainter& p, int x, int y, const QImage& strip, const int reels[3], const QImage& face)
{
    p.fillRect(x, y, 165, 52, kGameGreen);
    const int lefts[3] = {10, 46, 82};
    for (int i = 0; i < 3; ++i) {
        p.fillRect(x + lefts[i] - 1, y + 9, 34, 34, Qt::black);
        p.drawImage(x + lefts[i], y + 10, reelCell(strip, reels[i]));
    }
    p.drawImage(x + 124, y + 10, face);
}

QImage reelsAt(int scale, const QImage& strip, const std::vector<QImage>& sheets)
{
    // Drawn at 1x and enlarged afterwards, so the 4x sheet shows exactly the 1x pixels.
    QImage small(8 + 4 * 40 + 40 + 2 * 173, 8 + 3 * 60, QImage::Format_ARGB32);
    small.fill(kPaper);
    QPainter p(&small);
    for (int i = 0; i < 4; ++i) {
        p.fillRect(8 + i * 40 - 1, 7, 34, 34, Qt::black);
        p.drawImage(8 + i * 40, 8, reelCell(strip, i * 32));
    }
    // The whole strip, to see the seam between the last cell and the copy of the first.
    p.drawImage(8 + 4 * 40, 8, strip);

    struct Row {
        int reels[3];
        int sheet, frame;
    };
    const Row rows[6] = {
        {{128, 64, 32}, 0, 0}, {{96, 96, 32}, 0, 1}, {{32, 64, 96}, 0, 2},
        {{96, 96, 96}, 3, 1},  {{64, 64, 32}, 2, 0}, {{128, 128, 128}, 4, 0},
    };
    for (int i = 0; i < 6; ++i)
        drawWindowRow(p, 8 + 4 * 40 + 40 + (i % 2) * 173, 8 + (i / 2) * 60, strip, rows[i].reels,
                      sheetFrame(sheets[rows[i].sheet], rows[i].frame));
    p.end();
    return scale == 1 ? small : small.scaled(small.size() * scale);
}

QImage icons()
{
    constexpr int scale = 8, gap = 16;
    QImage out(gap + 2 * (32 * scale + 16 * scale + 3 * gap) + 2 * gap, 2 * (32 * scale + 2 * gap) + 80,
               QImage::Format_ARGB32);
    out.fill(kPaper);
    QPainter p(&out);
    const char* paths[2] = {Pictures::mainIcon, Pictures::aboutIcon};
    const QColor backs[2] = {QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0x00, 0x80)};
    for (int i = 0; i < 2; ++i) {
        const QIcon icon(QString::fromLatin1(paths[i]));
        const int x0 = gap + i * (32 * scale + 16 * scale + 4 * gap);
        for (int b = 0; b < 2; ++b) {
            const int y0 = gap + b * (32 * scale + 2 * gap);
            p.fillRect(x0 - 4, y0 - 4, 32 * scale + 16 * scale + gap + 8, 32 * scale + 8, backs[b]);
            drawScaled(p, x0, y0, icon.pixmap(32, 32).toImage(), scale);
            drawScaled(p, x0 + 32 * scale + gap, y0, icon.pixmap(16, 16).toImage(), scale);
        }
        // Actual size, on the dialog's grey and on a dark task bar.
        const int y1 = gap + 2 * (32 * scale + 2 * gap);
        for (int b = 0; b < 2; ++b) {
            const int x = x0 + b * 80;
            p.fillRect(x, y1, 60, 40, backs[b]);
            p.drawPixmap(x + 4, y1 + 4, icon.pixmap(32, 32));
            p.drawPixmap(x + 40, y1 + 4, icon.pixmap(16, 16));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    initPictures();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    const QImage strip = load(Pictures::reelStrip);
    std::vector<QImage> sheets;
    for (const Sheet& sheet : kSheets)
        sheets.push_back(load(sheet.path));
    if (strip.isNull())
        return 1;
    for (const QImage& sheet : sheets)
        if (sheet.isNull())
            return 1;

    bool ok = save(contactSheet(strip, sheets), dir, "art_preview_8x.png");
    ok = save(playOrders(sheets), dir, "art_orders_4x.png") && ok;
    ok = save(reelsAt(1, strip, sheets), dir, "art_reels_1x.png") && ok;
    ok = save(reelsAt(4, strip, sheets), dir, "art_reels_4x.png") && ok;
    ok = save(icons(), dir, "art_icons.png") && ok;
    return ok ? 0 : 1;
}
