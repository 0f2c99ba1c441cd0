#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// Metric-compatible first, then other Japanese gothic faces Linux desktops ship.
const QStringList& gothicFaces()
{
    static const QStringList faces = {
        QStringLiteral("IPAPGothic"),          QStringLiteral("IPA Pゴシック"),    QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
        QStringLiteral("Droid Sans Japanese"),
    };
    return faces;
}

// The installed face that stands in for the design's face, looked up once. Asking for it by
// its own name spares every label the substitution search, about a tenth of start-up.
const QString& resolvedFace()
{
    static const QString face = [] {
        for (const QString& candidate : gothicFaces())
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        return QString::fromUtf8(kInterfaceFace);  // none installed: Qt's own fallback decides
    }();
    return face;
}

}  // namespace

void mapInterfaceFace() { QFont::insertSubstitutions(QString::fromUtf8(kInterfaceFace), gothicFaces()); }

QFont interfaceFont(int pixelSize)
{
    QFont font(resolvedFace());
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
