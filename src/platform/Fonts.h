#pragma once

#include <QFont>

// The windows are designed for the face "ＭＳ Ｐゴシック", which Linux desktops do not have. It is
// mapped to the metric-compatible IPAPGothic first, then to other Japanese gothic faces, so the
// labels keep their designed widths and never fall back to boxes.
inline constexpr const char* kInterfaceFace = "ＭＳ Ｐゴシック";

void mapInterfaceFace();
QFont interfaceFont(int pixelSize);
