/* SPIN100: the "Spinner" custom control, a pair of stacked arrow buttons that fire
 * SpinUp and SpinDown and repeat while held. Everything it does goes through the host. */
#include "ccontrol_interface.h"
#include "spinner_names.h"

#include <stddef.h>
#include <string.h>

/* Implements one control model for a host that supplies windowing, drawing and timers through a
   table of function pointers. The library entry has to accept that table first; VBINITCC then
   loads three shared pictures and registers the model, after which the host delivers messages to
   SPINCTLPROC. Mouse and key handlers record the pressed half in the control's private data,
   repaint, and fire the matching event; painting and timer ticks read that same field back. Mouse
   repeat is driven by two timers in turn, while keyboard repeat relies on repeated key-down
   messages. */
enum { PRESSED_NONE = 0, PRESSED_BOTTOM = 1, PRESSED_TOP = 2 };
enum { EVENT_SPINDOWN = 5, EVENT_SPINUP = 6 };
/* These are timer ids. The intervals are separate literals in the SetTimer calls, so changing an
   id here does not change the pace. */
enum { DELAY_TIMER = 250, REPEAT_TIMER = 100 };

/* Per-control private data, allocated by the host. */
typedef struct SpinnerData {
    int16_t Value; /* read and written by the host only */
    /* Holds a PRESSED_ value. It selects both the picture and the event a timer tick fires, so
       PRESSED_NONE also silences a late tick. */
    uint16_t PressedHalf;
} SpinnerData;

/* Library-wide state, shared by every spinner. */
static CCHINSTANCE s_instance;
/* Stays null until CCLIBENTRY accepts a host. The handlers use it unchecked because SPINCTLPROC
   returns early while it is null. */
static const CCHost* s_host;
static CCHBITMAP s_normalBitmap;
static CCHBITMAP s_bottomBitmap;
static CCHBITMAP s_topBitmap;

static const char kTitle[] = "Spinner Control";

/* Declared ahead of its definition because kModel below stores its address. */
CC_EXPORT int32_t SPINCTLPROC(CCHCTL control, CCHWND window, uint16_t message, uint16_t wordParam,
                              int32_t longParam);

static const CCPropertyInfo kValueProperty = {
    "Value", 0x00412A02u, (uint8_t)offsetof(SpinnerData, Value), 0, 0, NULL, 0};

/* A standard property is given by its id with a null pointer, the control's own by id 0 with a
   pointer; the entry with neither ends the list. */
static const CCPropertyEntry kProperties[] = {
    {CC_PROP_CTLNAME, NULL},      {CC_PROP_INDEX, NULL},
    {CC_PROP_PARENT, NULL},       {CC_PROP_BACKCOLOR, NULL},
    {CC_PROP_LEFT, NULL},         {CC_PROP_TOP, NULL},
    {CC_PROP_WIDTH, NULL},        {CC_PROP_HEIGHT, NULL},
    {CC_PROP_ENABLED, NULL},      {CC_PROP_VISIBLE, NULL},
    {CC_PROP_MOUSEPOINTER, NULL}, {CC_PROP_TABINDEX, NULL},
    {CC_PROP_TABSTOP, NULL},      {CC_PROP_TAG, NULL},
    {0, &kValueProperty},         {0, NULL}};

static const CCEventInfo kSpinDownEvent = {"SpinDown", 0, 0, NULL, NULL, 0};
static const CCEventInfo kSpinUpEvent = {"SpinUp", 0, 0, NULL, NULL, 0};

/* Order matters: FireEvent passes a position in this list, counted from 0. Five standard events
   take 0 to 4, so SpinDown is 5 and SpinUp 6, matching EVENT_SPINDOWN and EVENT_SPINUP; inserting
   an entry before them means renumbering both. */
static const CCEventEntry kEvents[] = {{CC_EVENT_GOTFOCUS, NULL},  {CC_EVENT_KEYDOWN, NULL},
                                       {CC_EVENT_KEYPRESS, NULL},  {CC_EVENT_KEYUP, NULL},
                                       {CC_EVENT_LOSTFOCUS, NULL}, {0, &kSpinDownEvent},
                                       {0, &kSpinUpEvent},         {0, NULL}};

static const CCModel kModel = {CC_MODEL_VERSION,
                               CC_MODEL_ARROW_KEYS | CC_MODEL_FOCUS,
                               SPINCTLPROC,
                               CC_CS_VREDRAW | CC_CS_HREDRAW,
                               CC_WS_CHILD,
                               sizeof(SpinnerData),
                               SPIN_TOOLBOX_BITMAP_UP,
                               "Spinner",
                               "Spinner",
                               NULL,
                               kProperties,
                               kEvents,
                               0,
                               EVENT_SPINDOWN};

/* ---- The host's services ---- */

static int32_t CallService(uint16_t service, void* args) {
    return s_host ? s_host->service(s_host->context, service, args) : 0;
}

/* The result pointer starts as NULL, so a service that fills nothing in yields NULL, which callers
   test before touching the data. */
static SpinnerData* DerefControl(CCHCTL control) {
    CCDerefControlArgs args = {control, NULL};
    CallService(CC_SERVICE_DEREF_CONTROL, &args);
    return (SpinnerData*)args.privateData;
}

static int32_t DefControlProc(CCHCTL control, CCHWND window, uint16_t message, uint16_t wordParam,
                              int32_t longParam) {
    CCDefControlProcArgs args = {control, window, message, wordParam, longParam};
    return CallService(CC_SERVICE_DEF_CONTROL_PROC, &args);
}

static void FireEvent(CCHCTL control, uint16_t event) {
    CCFireEventArgs args = {control, event, NULL};
    CallService(CC_SERVICE_FIRE_EVENT, &args);
}

static void FireForHalf(CCHCTL control, uint16_t pressedHalf) {
    if (pressedHalf == PRESSED_BOTTOM)
        FireEvent(control, EVENT_SPINDOWN);
    else if (pressedHalf == PRESSED_TOP)
        FireEvent(control, EVENT_SPINUP);
}

static void Report(const char* text) {
    s_host->ops.MessageBox(s_host->context, 0, text, kTitle, 0);
}

/* ---- Painting ---- */

static void PaintSpinner(CCHWND window, CCHDC dc, uint16_t pressedHalf) {
    void* host = s_host->context;
    CCHBITMAP bitmap = pressedHalf == PRESSED_BOTTOM ? s_bottomBitmap
                       : pressedHalf == PRESSED_TOP  ? s_topBitmap
                                                     : s_normalBitmap;
    /* Zeroed first, so that a query that writes nothing leaves empty sizes rather than stack
       garbage. */
    CCRect client;
    CCBitmap info;
    memset(&client, 0, sizeof client);
    memset(&info, 0, sizeof info);
    s_host->ops.GetClientRect(host, window, &client);
    s_host->ops.GetObject(host, bitmap, (int16_t)sizeof info, &info);

    /* A bitmap can be copied only from a device context it is selected into, hence the temporary
       one. The stretch runs from the bitmap's own size to the whole client area. */
    CCHDC memory = s_host->ops.CreateCompatibleDC(host, dc);
    s_host->ops.SelectObject(host, memory, bitmap);
    s_host->ops.StretchBlt(host, dc, 0, 0, (int16_t)(client.right - client.left),
                           (int16_t)(client.bottom - client.top), memory, 0, 0, info.width,
                           info.height, CC_SRCCOPY);
    s_host->ops.DeleteDC(host, memory);
}

/* Draw the new picture before the handler goes on; the bitmap covers the background. */
static void Repaint(CCHWND window) {
    s_host->ops.InvalidateRect(s_host->context, window, NULL, 0);
    /* UpdateWindow paints at once instead of waiting for the message queue, so PressedHalf must be
       set before Repaint is called. */
    s_host->ops.UpdateWindow(s_host->context, window);
}

/* ---- Messages ---- */

static void OnPaint(CCHCTL control, CCHWND window, uint16_t suppliedDc) {
    SpinnerData* data = DerefControl(control);
    uint16_t pressedHalf = data ? data->PressedHalf : PRESSED_NONE;
    /* A nonzero word parameter is a device context owned by the sender, so it is drawn on
       directly, without BeginPaint or EndPaint. */
    if (suppliedDc) {
        PaintSpinner(window, suppliedDc, pressedHalf);
        return;
    }
    CCPaintStruct paint;
    memset(&paint, 0, sizeof paint);
    CCHDC dc = s_host->ops.BeginPaint(s_host->context, window, &paint);
    PaintSpinner(window, dc, pressedHalf);
    s_host->ops.EndPaint(s_host->context, window, &paint);
}

static void OnMousePress(CCHCTL control, CCHWND window, int32_t longParam) {
    SpinnerData* data = DerefControl(control);
    if (!data)
        return;
    CCRect client;
    memset(&client, 0, sizeof client);
    s_host->ops.GetClientRect(s_host->context, window, &client);
    /* The high word of the parameter is the y coordinate; 0x000F0004 gives 15. The unsigned cast
       keeps the shift from depending on the sign. */
    uint16_t y = (uint16_t)((uint32_t)longParam >> 16);
    int half = client.bottom / 2;
    /* The middle row counts as top: with a client height of 19, half is 9, so y 9 is top and y 10
       is bottom. */
    data->PressedHalf = (int)y > half ? PRESSED_BOTTOM : PRESSED_TOP;
    Repaint(window);
    FireForHalf(control, data->PressedHalf);
    /* The first event has already fired above; this timer only sets the longer wait before
       repeating starts. */
    if (!s_host->ops.SetTimer(s_host->context, window, DELAY_TIMER, 250, NULL))
        Report("Could not create auto-repeat delay timer!");
}

static void OnMouseRelease(CCHCTL control, CCHWND window) {
    /* The release may come before or after the delay timer has handed over, so both are killed and
       the results ignored. */
    s_host->ops.KillTimer(s_host->context, window, DELAY_TIMER);
    s_host->ops.KillTimer(s_host->context, window, REPEAT_TIMER);
    SpinnerData* data = DerefControl(control);
    if (data)
        data->PressedHalf = PRESSED_NONE;
    Repaint(window);
}

static void OnTimer(CCHCTL control, CCHWND window, uint16_t id) {
    /* The first tick swaps the one-off delay for the faster repeat timer, then falls through to
       fire as well. With a press at 0, events come at about 0, 250, 350 and 450. */
    if (id == DELAY_TIMER) {
        if (!s_host->ops.KillTimer(s_host->context, window, DELAY_TIMER))
            Report("Could not kill auto-repeat delay timer!");
        else if (!s_host->ops.SetTimer(s_host->context, window, REPEAT_TIMER, 100, NULL))
            Report("Could not create button auto-repeat timer!");
    }
    SpinnerData* data = DerefControl(control);
    if (data)
        FireForHalf(control, data->PressedHalf);
}

static uint16_t HalfForKey(uint16_t key) {
    switch (key) {
    case VK_UP:
    case VK_PRIOR:
        return PRESSED_TOP;
    case VK_DOWN:
    case VK_NEXT:
        return PRESSED_BOTTOM;
    default:
        return PRESSED_NONE;
    }
}

static void OnKeyDown(CCHCTL control, CCHWND window, uint16_t key, int32_t longParam) {
    uint16_t half = HalfForKey(key);
    if (half == PRESSED_NONE)
        return;
    SpinnerData* data = DerefControl(control);
    if (!data)
        return;
    /* A typematic repeat keeps the picture and only fires again. */
    if (!((uint32_t)longParam & CC_KEY_WAS_DOWN)) {
        data->PressedHalf = half;
        Repaint(window);
    }
    /* No timer is started here, since a held key sends further key-down messages that each reach
       this line. */
    FireForHalf(control, half);
}

static void OnKeyUp(CCHCTL control, CCHWND window, uint16_t key) {
    if (HalfForKey(key) == PRESSED_NONE)
        return;
    SpinnerData* data = DerefControl(control);
    if (data)
        data->PressedHalf = PRESSED_NONE;
    Repaint(window);
}

CC_EXPORT int32_t SPINCTLPROC(CCHCTL control, CCHWND window, uint16_t message, uint16_t wordParam,
                              int32_t longParam) {
    if (!s_host)
        return 0;
    switch (message) {
    case WM_CREATE: {
        SpinnerData* data = DerefControl(control);
        if (data)
            data->PressedHalf = PRESSED_NONE;
        break;
    }
    case WM_PAINT:
        OnPaint(control, window, wordParam);
        /* Painting is complete here, so unlike the other messages it is not passed on to the
           default procedure. */
        return 0;
    case WM_LBUTTONDOWN:
    /* Windows can report the second of two quick presses as a double click; treating it as a press
       keeps fast clicking from losing steps. */
    case WM_LBUTTONDBLCLK:
        OnMousePress(control, window, longParam);
        break;
    case WM_LBUTTONUP:
        OnMouseRelease(control, window);
        break;
    case WM_TIMER:
        OnTimer(control, window, wordParam);
        break;
    case WM_KEYDOWN:
        OnKeyDown(control, window, wordParam, longParam);
        break;
    case WM_KEYUP:
        OnKeyUp(control, window, wordParam);
        break;
    default:
        break;
    }
    return DefControlProc(control, window, message, wordParam, longParam);
}

/* ---- Entry points ---- */

static int HostUsable(const CCHost* host) {
    /* The size is tested before the later fields are read, so a shorter table is refused without
       reading past its end; a larger one is accepted. */
    if (!host || host->size < sizeof(CCHost) || host->version != CC_HOST_VERSION || !host->service)
        return 0;
    const CCWindowOps* ops = &host->ops;
    return ops->LoadBitmap && ops->DeleteObject && ops->BeginPaint && ops->EndPaint &&
           ops->GetClientRect && ops->GetObject && ops->CreateCompatibleDC && ops->SelectObject &&
           ops->StretchBlt && ops->DeleteDC && ops->InvalidateRect && ops->UpdateWindow &&
           ops->SetTimer && ops->KillTimer && ops->MessageBox && ops->UnlockSegment;
}

/* The library's load-time initialisation; the host calls it right after loading. */
CC_EXPORT int16_t CCLIBENTRY(CCHINSTANCE instance, const CCHost* host) {
    if (!HostUsable(host))
        return 0;
    s_instance = instance;
    /* Only the pointer is kept, so the host's table must outlive the library's use of it. */
    s_host = host;
    host->ops.UnlockSegment(host->context, 0xFFFF);
    return 1;
}

CC_EXPORT uint16_t VBINITCC(uint16_t hostVersion, uint16_t runtime) {
    (void)hostVersion;
    (void)runtime;
    if (!s_host)
        return 0;
    /* Loaded once for all spinners, which share these handles; WEP deletes them. */
    s_normalBitmap = s_host->ops.LoadBitmap(s_host->context, s_instance, SPIN_NAME_NORMAL);
    s_bottomBitmap = s_host->ops.LoadBitmap(s_host->context, s_instance, SPIN_NAME_BOTTOM);
    s_topBitmap = s_host->ops.LoadBitmap(s_host->context, s_instance, SPIN_NAME_TOP);
    CCRegisterModelArgs args = {s_instance, &kModel};
    return (uint16_t)CallService(CC_SERVICE_REGISTER_MODEL, &args);
}

CC_EXPORT int16_t WEP(int16_t exitReason) {
    if (s_host) {
        s_host->ops.DeleteObject(s_host->context, s_normalBitmap);
        s_host->ops.DeleteObject(s_host->context, s_bottomBitmap);
        s_host->ops.DeleteObject(s_host->context, s_topBitmap);
    }
    /* Cleared so that no deleted handle stays behind in the shared state. */
    s_normalBitmap = s_bottomBitmap = s_topBitmap = 0;
    return exitReason;
}
