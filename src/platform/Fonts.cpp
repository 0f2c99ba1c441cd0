#include "platform/Fonts.h"

#include <QStringList>

void mapInterfaceFace()
{
    QFont::insertSubstitutions(QString::fromUtf8(kInterfaceFace),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Droid Sans Japanese")});
}

QFont interfaceFont(int pixelSize)
{
    QFont font(QString::fromUtf8(kInterfaceFace));
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
