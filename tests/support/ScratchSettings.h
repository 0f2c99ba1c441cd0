#pragma once

#include <QString>
#include <QTemporaryDir>

// A configuration folder of this test program's own, made at the first call and gone when the
// program ends. Every game a test starts is given it as XDG_CONFIG_HOME, so that none reads the
// player's remembered zoom nor writes over it.
inline QString scratchSettingsFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}
