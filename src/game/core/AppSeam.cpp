#include "game/core/AppSeam.h"

AppSeam& appSeam()
{
    static AppSeam seam;
    return seam;
}
