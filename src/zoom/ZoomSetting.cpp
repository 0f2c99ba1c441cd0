#include "zoom/ZoomSetting.h"

#include "zoom/ZoomRange.h"

#include <QSettings>

namespace {

constexpr const char* kZoomKey = "zoom";

// The INI format on every desktop, so the file is one the player can read and mend by hand.
constexpr QSettings::Format kFormat = QSettings::IniFormat;
constexpr const char* kFolder = "PoteSlot";
constexpr const char* kFile = "PoteSlot";

}  // namespace

std::optional<int> storedZoom()
{
    const QSettings settings(kFormat, QSettings::UserScope, QLatin1String(kFolder), QLatin1String(kFile));
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    bool isNumber = false;
    const int factor = settings.value(QLatin1String(kZoomKey)).toString().trimmed().toInt(&isNumber);
    if (!isNumber || !isZoomInRange(factor))
        return std::nullopt;
    return factor;
}

bool storeZoom(int factor)
{
    QSettings settings(kFormat, QSettings::UserScope, QLatin1String(kFolder), QLatin1String(kFile));
    settings.setValue(QLatin1String(kZoomKey), factor);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
