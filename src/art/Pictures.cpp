#include "art/Pictures.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
void initPictures()
{
    // The resource objects normally travel with the library and register themselves, but an
    // explicit reference keeps a linker from ever dropping them from a static link.
    Q_INIT_RESOURCE(poteart);
}
