/* The custom-control interface shared by QXBAR's control host and the control libraries.
 *
 * The controls were written for a 16-bit Windows form run time; this header is our own
 * rendering of that contract for a 64-bit Linux process. Mapping of the original types:
 *
 *   16-bit WORD / short / BOOL       -> uint16_t / int16_t
 *   32-bit DWORD / LONG              -> uint32_t / int32_t
 *   HWND, HDC, HBITMAP, HINSTANCE    -> uint16_t small integers handed out by the host, 0 = none
 *   HCTL (32-bit host handle)        -> CCHCTL, an opaque pointer of the host
 *   far / near pointer in a record   -> a plain pointer
 *   near string                      -> const char*, NULL for none
 *   RECT, PAINTSTRUCT, BITMAP        -> CCRect, CCPaintStruct, CCBitmap below (fields keep
 *                                       their 16-bit widths)
 *
 * A message keeps the Windows numbering and parameter packing: the word parameter is 16 bits,
 * the long parameter 32 bits (mouse messages: x in the low word, y in the high word; key
 * messages: repeat count, scan code, bit 30 "was down", bit 31 "being released").
 *
 * Binding. The Windows loader called a library's entry with its instance handle and found its
 * resources in the module file. Here the host plays the loader: after dlopen it calls
 * CCLIBENTRY with the instance handle and the host's table of services and window operations,
 * and reads the library's resources from the exported CCRESOURCES section. A library exports,
 * with C linkage: CCLIBENTRY, CCRESOURCES, VBINITCC, WEP and its control procedure.
 */
#ifndef QXBAR_CCONTROL_INTERFACE_H
#define QXBAR_CCONTROL_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CC_EXPORT __attribute__((visibility("default")))

/* Handles. */
typedef uint16_t CCHWND;
typedef uint16_t CCHDC;
typedef uint16_t CCHBITMAP;
typedef uint16_t CCHGDIOBJ;
typedef uint16_t CCHINSTANCE;
typedef struct CCControl* CCHCTL;

/* Window messages (Windows numbers). */
enum {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206
};

/* Mouse message word parameter. */
enum { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

/* Key message long parameter: the high-word bit set when the key was already down. */
#define CC_KEY_WAS_DOWN 0x40000000u
#define CC_KEY_RELEASING 0x80000000u

/* Virtual key codes (Windows numbers) the host translates to. */
enum {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70
};

/* Raster operation of a plain copy. */
#define CC_SRCCOPY 0x00CC0020u

typedef struct CCRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} CCRect;

typedef struct CCPaintStruct {
    CCHDC hdc;
    uint16_t erase;
    CCRect paint;
} CCPaintStruct;

/* GetObject of a bitmap. The bits are never handed out. */
typedef struct CCBitmap {
    int16_t type;
    int16_t width;
    int16_t height;
    int16_t widthBytes;
    uint8_t planes;
    uint8_t bitsPixel;
    void* bits;
} CCBitmap;

/* ---- The control model, handed to the host once at registration. ---- */

typedef int32_t (*CCControlProc)(CCHCTL control, CCHWND window, uint16_t message,
                                 uint16_t wordParam, int32_t longParam);

/* Standard property codes (the one's complement of the host's standard property number). */
enum {
    CC_PROP_CTLNAME = 0xFFFF,
    CC_PROP_INDEX = 0xFFFE,
    CC_PROP_BACKCOLOR = 0xFFFC,
    CC_PROP_LEFT = 0xFFFA,
    CC_PROP_TOP = 0xFFF9,
    CC_PROP_WIDTH = 0xFFF8,
    CC_PROP_HEIGHT = 0xFFF7,
    CC_PROP_ENABLED = 0xFFF6,
    CC_PROP_VISIBLE = 0xFFF5,
    CC_PROP_MOUSEPOINTER = 0xFFF4,
    CC_PROP_PARENT = 0xFFEB,
    CC_PROP_TABINDEX = 0xFFEC,
    CC_PROP_TABSTOP = 0xFFE7,
    CC_PROP_TAG = 0xFFE6
};

/* Standard event codes. */
enum {
    CC_EVENT_GOTFOCUS = 0xFFFB,
    CC_EVENT_KEYDOWN = 0xFFFA,
    CC_EVENT_KEYPRESS = 0xFFF9,
    CC_EVENT_KEYUP = 0xFFF8,
    CC_EVENT_LOSTFOCUS = 0xFFF7
};

/* Property flags: the low byte is the data type. */
enum {
    CC_PROP_TYPE_MASK = 0x000000FF,
    CC_PROP_TYPE_INTEGER = 0x02,
    CC_PROP_DATA_DIRECT = 0x00000A00, /* host gets and sets the value in the private data */
    CC_PROP_SAVED = 0x00002000,
    CC_PROP_HAS_DEFAULT = 0x00010000,
    CC_PROP_NO_DESIGN_LIST = 0x00400000
};

typedef struct CCPropertyInfo {
    const char* name;
    uint32_t flags;
    uint8_t dataOffset;
    uint8_t infoByte;
    int32_t defaultValue;
    const char* enumList;
    uint8_t enumMaximum;
} CCPropertyInfo;

typedef struct CCEventInfo {
    const char* name;
    uint16_t paramCount;
    uint16_t paramWords;
    const uint16_t* paramTypes;
    const char* paramProfile;
    uint32_t flags;
} CCEventInfo;

/* A list entry names a standard item by its code, or the control's own by its descriptor
 * (code 0). The list ends with an entry whose code and descriptor are both 0. */
typedef struct CCPropertyEntry {
    uint16_t standard;
    const CCPropertyInfo* info;
} CCPropertyEntry;

typedef struct CCEventEntry {
    uint16_t standard;
    const CCEventInfo* info;
} CCEventEntry;

#define CC_MODEL_VERSION 0x0100
enum { CC_MODEL_ARROW_KEYS = 0x00000001, CC_MODEL_FOCUS = 0x00000002 };
enum { CC_CS_VREDRAW = 0x0001, CC_CS_HREDRAW = 0x0002, CC_CS_DBLCLKS = 0x0008 };
#define CC_WS_CHILD 0x40000000u

typedef struct CCModel {
    uint16_t version;
    uint32_t flags;
    CCControlProc controlProc;
    uint16_t classStyle;
    uint32_t windowStyle;
    uint16_t privateDataSize;
    uint16_t toolboxBitmapId;
    const char* defaultControlName;
    const char* className;
    const char* parentClassName;
    const CCPropertyEntry* properties;
    const CCEventEntry* events;
    uint8_t defaultProperty;
    uint8_t defaultEvent;
} CCModel;

/* ---- Host services, reached through one entry by number. ---- */

enum {
    CC_SERVICE_REGISTER_MODEL = 0,
    CC_SERVICE_DEREF_CONTROL = 4,
    CC_SERVICE_DEF_CONTROL_PROC = 8,
    CC_SERVICE_FIRE_EVENT = 12
};

typedef struct CCRegisterModelArgs {
    CCHINSTANCE instance;
    const CCModel* model;
} CCRegisterModelArgs;

typedef struct CCDerefControlArgs {
    CCHCTL control;
    void* privateData; /* out: NULL when the host knows no such control */
} CCDerefControlArgs;

typedef struct CCDefControlProcArgs {
    CCHCTL control;
    CCHWND window;
    uint16_t message;
    uint16_t wordParam;
    int32_t longParam;
} CCDefControlProcArgs;

typedef struct CCFireEventArgs {
    CCHCTL control;
    uint16_t event;
    void* params;
} CCFireEventArgs;

/* Returns the service's result: register 0 = refused; default procedure its result. */
typedef int32_t (*CCServiceEntry)(void* context, uint16_t service, void* args);

/* ---- Window operations the host offers. Each gets the host's context first. ---- */

typedef struct CCWindowOps {
    /* name: a string, or a resource id passed as a small integer cast to a pointer. */
    CCHBITMAP (*LoadBitmap)(void* context, CCHINSTANCE instance, const char* name);
    int16_t (*DeleteObject)(void* context, CCHGDIOBJ object);
    CCHDC (*BeginPaint)(void* context, CCHWND window, CCPaintStruct* paint);
    void (*EndPaint)(void* context, CCHWND window, const CCPaintStruct* paint);
    void (*GetClientRect)(void* context, CCHWND window, CCRect* rect);
    int16_t (*GetObject)(void* context, CCHGDIOBJ object, int16_t size, void* out);
    CCHDC (*CreateCompatibleDC)(void* context, CCHDC dc);
    CCHGDIOBJ (*SelectObject)(void* context, CCHDC dc, CCHGDIOBJ object);
    int16_t (*StretchBlt)(void* context, CCHDC dest, int16_t x, int16_t y, int16_t width,
                          int16_t height, CCHDC source, int16_t sourceX, int16_t sourceY,
                          int16_t sourceWidth, int16_t sourceHeight, uint32_t rop);
    int16_t (*DeleteDC)(void* context, CCHDC dc);
    void (*InvalidateRect)(void* context, CCHWND window, const CCRect* rect, int16_t erase);
    void (*UpdateWindow)(void* context, CCHWND window);
    /* Returns 0 when no timer could be created. Timers arrive as WM_TIMER (callback NULL). */
    uint16_t (*SetTimer)(void* context, CCHWND window, uint16_t id, uint16_t elapse,
                         void* callback);
    int16_t (*KillTimer)(void* context, CCHWND window, uint16_t id);
    int16_t (*MessageBox)(void* context, CCHWND owner, const char* text, const char* caption,
                          uint16_t style);
    uint16_t (*UnlockSegment)(void* context, uint16_t segment);
} CCWindowOps;

#define CC_HOST_VERSION 0x0100

typedef struct CCHost {
    uint16_t size; /* sizeof(CCHost) as the host was built */
    uint16_t version;
    void* context;
    CCServiceEntry service;
    CCWindowOps ops;
} CCHost;

/* ---- Resources: the library's equivalent of a module's resource table. ----
 * Little-endian bytes: "CCRS", uint16 count, uint16 0, then count entries of
 * { uint16 type, uint16 id, uint32 offset, uint32 size } with offsets from the section start.
 * A bitmap is a device-independent bitmap without its file header. A name table entry is
 * { uint16 entry length, uint16 type, uint16 id | 0x8000, uint8 0, the name, NUL }. */
enum { CC_RT_BITMAP = 2, CC_RT_NAMETABLE = 15 };

typedef struct CCResourceSection {
    const uint8_t* data;
    uint32_t size;
} CCResourceSection;

/* Entry points a control library exports. */
typedef int16_t (*CCLibEntryProc)(CCHINSTANCE instance, const CCHost* host);
typedef uint16_t (*CCInitProc)(uint16_t hostVersion, uint16_t runtime);
typedef int16_t (*CCExitProc)(int16_t exitReason);

#define CC_LIBENTRY_SYMBOL "CCLIBENTRY"
#define CC_RESOURCES_SYMBOL "CCRESOURCES"
#define CC_INIT_SYMBOL "VBINITCC"
#define CC_EXIT_SYMBOL "WEP"

/* WEP's exit reasons. */
enum { CC_WEP_FREE_DLL = 0, CC_WEP_SYSTEM_EXIT = 1 };

#ifdef __cplusplus
}
#endif

#endif
