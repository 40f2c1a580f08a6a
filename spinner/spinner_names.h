/* Names and ids of the spinner library's resources, shared by the library, its resource
 * generator and the tests that look the pictures up. */
#ifndef QXBAR_SPINNER_NAMES_H
#define QXBAR_SPINNER_NAMES_H

#define SPIN_NAME_NORMAL "IDBMP_SPIN_NORMAL"
#define SPIN_NAME_BOTTOM "IDBMP_SPIN_BOTTOM"
#define SPIN_NAME_TOP "IDBMP_SPIN_TOP"

enum {
    SPIN_BITMAP_NORMAL = 1,
    SPIN_BITMAP_BOTTOM = 2,
    SPIN_BITMAP_TOP = 3,
    SPIN_NAMETABLE_ID = 1,
    SPIN_TOOLBOX_BITMAP_UP = 8000,
    SPIN_TOOLBOX_BITMAP_DOWN = 8001,
    SPIN_TOOLBOX_BITMAP_MONO = 8003,
    SPIN_TOOLBOX_BITMAP_EGA = 8006
};

enum { SPIN_BITMAP_WIDTH = 13, SPIN_BITMAP_HEIGHT = 19 };

#endif
