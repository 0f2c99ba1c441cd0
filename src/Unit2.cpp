#include "Unit2.h"

#include "AccessibleTexts.h"
#include "ProgramInfo.h"
#include "art/BuiltInIcon.h"
#include "art/Pictures.h"
#include "controls/IconPicture.h"
#include "controls/URLLabel.h"
#include "platform/ColorToRGB.h"
#include "platform/Fonts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kFontPixels = 12;

QLabel* makeLabel(QWidget* parent, QPoint at, const char* text, int pixels = kFontPixels)
{
    auto* label = new QLabel(QCoreApplication::translate("TFhelp", text), parent);
    label->setFont(interfaceFont(pixels));
    label->move(at);
    label->adjustSize();  // labels size themselves to their text
    return label;
}

}  // namespace

TFhelp::TFhelp(QWidget* owner) : QDialog(owner)
{
    initPictures();
    setWindowTitle(QCoreApplication::translate("TFhelp", "プログラムについて"));
    // A fixed-size tool window: a thin caption with a close box only.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowIcon(builtInIcon(Pictures::aboutIcon));
    setFont(interfaceFont(kFontPixels));
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new IconPicture(this);
    Image1->setGeometry(8, 8, 35, 35);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The icon's own 32x32 image, not one made for the screen's ratio.
    Image1->setPixmap(builtInIcon(Pictures::mainIcon).pixmap(QSize(32, 32), 1.0));

    OKButton = new QPushButton(QCoreApplication::translate("TFhelp", "O K"), this);
    OKButton->setGeometry(224, 8, 57, 33);
    OKButton->setAutoDefault(true);  // Enter presses it because it has the focus, not as a default
    OKButton->setDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::reject);

    Label6 = makeLabel(this, {56, 16}, QT_TRANSLATE_NOOP("TFhelp", "ぽてまるスロット"), 18);
    QFont title = Label6->font();
    title.setBold(true);
    Label6->setFont(title);
    Label6->adjustSize();

    const QByteArray version = QByteArrayLiteral("Ver." POTESLOT_VERSION_STRING "  1998");
    Label1 = makeLabel(this, {132, 42}, version.constData());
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
    URLLabel1->setFont(link);
    URLLabel1->setFontColor(clBlue);
    URLLabel1->setExecutable(true);
    URLLabel1->setHotColor(clRed);
    URLLabel1->move(32, 144);
    URLLabel1->adjustSize();

    Label4 = makeLabel(this, {48, 165}, QT_TRANSLATE_NOOP("TFhelp", "PoteSlot開発チーム  dev@example.org"));

    // A screen reader reads the box's description as it opens: the rules, every key, and how to
    // close it, in whole sentences (it would skip the short Japanese rules as mere labels).
    setAccessibleDescription(QStringList{Label7->text(), Label2->text(), Label3->text(),
                                         AccessibleTexts::keysDescription(),
                                         QCoreApplication::translate("TFhelp", "この画面はEscかEnterで閉じます。")}
                                 .join(QLatin1Char(' ')));

    // Only the OK button takes the focus, so Enter and Escape both close the box at once.
    OKButton->setFocus();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
