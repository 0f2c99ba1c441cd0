#include "Unit2.h"

#include "AccessibleTexts.h"
#include "art/Pictures.h"
#include "controls/IconPicture.h"
#include "controls/URLLabel.h"
#include "platform/CloseRequests.h"
#include "platform/ColorToRGB.h"
#include "platform/Fonts.h"
#include "zoom/DesignedGeometry.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kFontPixels = 12;

QLabel* makeLabel(QWidget* parent, QPoint at, const char* text, int pixels = kFontPixels)
{
    auto* label = new QLabel(QCoreApplication::translate("TFhelp", text), parent);
    DesignedGeometry::setFont(label, interfaceFont(pixels));
    DesignedGeometry::placeAt(label, at);  // labels size themselves to their text
    return label;
}

}  // namespace

TFhelp::TFhelp(QWidget* owner) : QDialog(owner)
{
    initPictures();
    setWindowTitle(QCoreApplication::translate("TFhelp", "プログラムについて"));
    // A fixed-size tool window: a thin caption with a close box only.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(QIcon(QString::fromLatin1(Pictures::aboutIcon)));
    new CloseRequests(this);  // its X window destroyed by another client, it closes as by its close box
    DesignedGeometry::setFont(this, interfaceFont(kFontPixels));
    DesignedGeometry::fixSize(this, QSize(kClientWidth, kClientHeight));

    Image1 = new IconPicture(this);
    DesignedGeometry::place(Image1, QRect(8, 8, 35, 35));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The icon's own 32x32 image, not one made for the screen's ratio.
    Image1->setPixmap(QIcon(QString::fromLatin1(Pictures::mainIcon)).pixmap(QSize(32, 32), 1.0));

    OKButton = new QPushButton(QCoreApplication::translate("TFhelp", "O K"), this);
    DesignedGeometry::place(OKButton, QRect(224, 8, 57, 33));
    OKButton->setAutoDefault(true);  // Enter presses it because it has the focus, not as a default
    OKButton->setDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::reject);

    Label6 = makeLabel(this, {56, 16}, QT_TRANSLATE_NOOP("TFhelp", "ぽてまるスロット"), 18);
    QFont title = interfaceFont(18);
    title.setBold(true);
    DesignedGeometry::setFont(Label6, title);

    // The game's own version and year, as its About box has always shown them; the releases of
    // this build (--version) are numbered apart.
    Label1 = makeLabel(this, {132, 42}, "Ver.2.1  1998");
    Label7 = makeLabel(this, {8, 56}, QT_TRANSLATE_NOOP("TFhelp", "＜遊び方＞"));
    Label7->setWordWrap(true);
    Label2 = makeLabel(this, {8, 72}, QT_TRANSLATE_NOOP("TFhelp", "（１）「Ｇｏ」ボタンでスロットをスタートします。"));
    Label3 = makeLabel(this, {8, 88}, QT_TRANSLATE_NOOP("TFhelp", "（２）左の３つのボタンでぽてまるを揃えて下さい。"));
    Label5 = makeLabel(this, {8, 112}, QT_TRANSLATE_NOOP("TFhelp", "※他にも愉快なぽてまるソフトがいっぱい！"));
    Label8 = makeLabel(this, {20, 128}, QT_TRANSLATE_NOOP("TFhelp", "ぽてまるシリーズのホームページもぜひ見てネ。"));

    URLLabel1 = new TURLLabel(this);
    URLLabel1->setText(QString::fromLatin1(kHomePage));
    QFont link = interfaceFont(13);
    link.setUnderline(true);
    DesignedGeometry::setFont(URLLabel1, link);
    URLLabel1->setFontColor(clBlue);
    URLLabel1->setExecutable(true);
    URLLabel1->setHotColor(clRed);
    DesignedGeometry::placeAt(URLLabel1, QPoint(32, 144));

    Label4 = makeLabel(this, {48, 165}, QT_TRANSLATE_NOOP("TFhelp", "PoteSlot開発チーム  dev@example.org"));

    // A screen reader reads the box's description as it opens: the rules, every key, and how to
    // close it, in whole sentences (it would skip the short Japanese rules as mere labels).
    setAccessibleDescription(QStringList{Label7->text(), Label2->text(), Label3->text(),
                                         AccessibleTexts::keysDescription(),
                                         QCoreApplication::translate("TFhelp", "この画面はEscかEnterで閉じます。")}
                                 .join(QLatin1Char(' ')));

    // Only the OK button takes the focus, so Enter and Escape both close the box at once.
    OKButton->setFocus();
    // Where it opens is the dialog's own way: over the game's window, on the screen.
}
