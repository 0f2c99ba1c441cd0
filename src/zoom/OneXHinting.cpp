/*
 * Reads the hinting style from the engine that the application's font loads at the current scale,
 * translates it to a QFont preference and sets that on the application's font.
 */
#include "zoom/OneXHinting.h"

#include <QApplication>
#include <QFont>
#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_ft_p.h>
#include <QtGui/private/qfontengine_p.h>

#include <optional>

namespace {

std::optional<QFont::HintingPreference> preferenceFor(int style)
{
    switch (style) {
    case QFontEngine::HintNone: return QFont::PreferNoHinting;
    case QFontEngine::HintLight: return QFont::PreferVerticalHinting;
    case QFontEngine::HintFull: return QFont::PreferFullHinting;
    case QFontEngine::HintMedium: break;  // no preference asks for it
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> hintStyleOf(const QFont& font)
{
    // Asking for the engine loads the font if it isn't loaded yet, so the screens' scale at this
    // moment counts.
    QFontEngine* engine = QFontPrivate::get(font)->engineForScript(QChar::Script_Common);
    // A multi engine only wraps others; its first is the font's own, the rest are fallbacks.
    if (engine && engine->type() == QFontEngine::Multi)
        engine = static_cast<QFontEngineMulti*>(engine)->engine(0);
    if (!engine || engine->type() != QFontEngine::Freetype)
        return std::nullopt;
    return static_cast<QFontEngineFT*>(engine)->defaultHintStyle();
}

void keepOneXHinting()
{
    QFont font = QApplication::font();
    // Later calls also end here once a preference is set below.
    if (font.hintingPreference() != QFont::PreferDefaultHinting)
        return;  // asked for already: Qt keeps to it at any scale
    const std::optional<int> style = hintStyleOf(font);
    const std::optional<QFont::HintingPreference> preference = style ? preferenceFor(*style) : std::nullopt;
    // Empty for medium hinting and for engines other than FreeType.
    if (!preference)
        return;
    font.setHintingPreference(*preference);
    QApplication::setFont(font);
}
