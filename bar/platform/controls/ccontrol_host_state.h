// The custom-control host's state, shared by its own files (loader, controls, services,
// window operations, the control window): no other file includes it.
#pragma once

#include "platform/controls/ccontrol_host.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <vector>

// The host's record of one control instance; the library only ever sees its address.
struct CCControl {
    // fireEvent reports the library's events to this widget, and defaultControlProc uses it to
    // reach the key event being handled.
    qxbar::CustomControl* owner = nullptr;
    // Points into the library that registered the model. unloadAll sets it to null before that
    // library is closed, so code that uses it has to test it first.
    const CCModel* model = nullptr;
    // The control's private bytes. CC_SERVICE_DEREF_CONTROL hands out their address, so resizing
    // the vector would leave the library with a dangling pointer.
    std::vector<uint8_t> data;
};

namespace qxbar {

// The host's own pieces, shared by its files only.
namespace host_detail {

// Both halves pass through uint16_t so that a negative low part cannot spread its sign bits into
// the high part: makeLong(-1, 2) gives 0x0002FFFF.
inline int32_t makeLong(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) |
                                static_cast<uint16_t>(low));
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
inline int16_t clamp16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

struct Library {
    QString path;
    void* handle = nullptr;
    // The host's own number for the library, by which registerModel and opLoadBitmap find the
    // record again.
    CCHINSTANCE instance = 0;
    // A view into the opened library's memory, valid only until its dlclose.
    std::span<const uint8_t> resources;
    CCExitProc exit = nullptr;
    std::vector<const CCModel*> models;
};

struct GdiObject {
    enum class Kind { Bitmap, DeviceContext } kind = Kind::Bitmap;
    QImage image;                // a bitmap's pixels
    QPainter* painter = nullptr; // a window or supplied context draws here
    bool memory = false;         // a memory context draws into its selected bitmap
    // Kept as a handle, not a pointer: opStretchBlt looks the bitmap up at each copy and refuses
    // if it has been deleted meanwhile.
    CCHGDIOBJ selected = 0;
};

// A timer is often killed from inside its own tick, so its QTimer goes at the next turn.
struct LaterDeleter {
    // The stop comes first because deleteLater leaves the object alive until the event loop runs,
    // and it could tick once more before then.
    void operator()(QTimer* timer) const {
        timer->stop();
        timer->deleteLater();
    }
};

struct Timer {
    CCHWND window = 0;
    uint16_t id = 0;
    int interval = 0;
    // The next tick, in milliseconds on the scale of m_now; advanceClock orders the timers by it.
    qint64 due = 0;
    // Renewed on every opSetTimer; it breaks ties between timers due at the same moment, the one
    // set earlier going first.
    uint64_t serial = 0;
    // Null while the clock is manual, when advanceClock does the ticking.
    std::unique_ptr<QTimer, LaterDeleter> clock;
};

} // namespace host_detail

using namespace host_detail;

// The one host of the process: the table the libraries call, and everything it hands out.
class CustomControlHost {
  public:
    static CustomControlHost& instance() {
        static CustomControlHost host;
        return host;
    }

    const CCModel* loadClass(const QString& className);
    QString libraryPath(const QString& className) const;
    void unloadAll();

    CCControl* createControl(CustomControl* owner, const CCModel* model);
    void destroyControl(CCControl* control);
    void releaseContextsOf(QPainter* painter);
    CCHDC createPainterContext(QPainter* painter);
    // Erases whatever the handle names and ignores an unknown one, so the kind has to be checked
    // beforehand, as opDeleteDC does.
    void deleteContext(CCHDC dc) { m_gdi.erase(dc); }
    int32_t send(CCControl* control, uint16_t message, uint16_t wordParam, int32_t longParam);

    void setManualClock(bool manual);
    void advanceClock(int milliseconds);
    void killTimersOf(CCHWND window);

    int gdiCount() const { return static_cast<int>(m_gdi.size()); }
    int timerCount() const { return static_cast<int>(m_timers.size()); }

  private:
    CustomControlHost();

    Library* loadLibrary(const char* fileName);
    CustomControl* window(CCHWND handle) const { return m_windows.value(handle); }
    // The handle is the record's own address. It is only looked up in the set, never dereferenced,
    // so a stale or made-up value from a library yields null.
    CCControl* control(CCHCTL handle) const {
        return m_controls.contains(handle) ? handle : nullptr;
    }
    // The pointer survives later insertions, because a std::map does not move its entries; it dies
    // when its own entry is erased.
    GdiObject* gdi(uint16_t handle) {
        auto found = m_gdi.find(handle);
        return found == m_gdi.end() ? nullptr : &found->second;
    }
    template <typename Map> static uint16_t freeHandle(const Map& map, uint16_t& next);
    uint16_t addGdi(GdiObject object);
    void startClock(Timer& timer);
    void deliverTimer(CCHWND window, uint16_t id);

    // Services.
    static int32_t service(void* context, uint16_t number, void* args);
    int32_t registerModel(const CCRegisterModelArgs& args);
    int32_t defaultControlProc(const CCDefControlProcArgs& args);
    int32_t fireEvent(const CCFireEventArgs& args);

    // Window operations.
    static CCHBITMAP opLoadBitmap(void* context, CCHINSTANCE instance, const char* name);
    static int16_t opDeleteObject(void* context, CCHGDIOBJ object);
    static CCHDC opBeginPaint(void* context, CCHWND window, CCPaintStruct* paint);
    static void opEndPaint(void* context, CCHWND window, const CCPaintStruct* paint);
    static void opGetClientRect(void* context, CCHWND window, CCRect* rect);
    static int16_t opGetObject(void* context, CCHGDIOBJ object, int16_t size, void* out);
    static CCHDC opCreateCompatibleDC(void* context, CCHDC dc);
    static CCHGDIOBJ opSelectObject(void* context, CCHDC dc, CCHGDIOBJ object);
    static int16_t opStretchBlt(void* context, CCHDC dest, int16_t x, int16_t y, int16_t width,
                                int16_t height, CCHDC source, int16_t sourceX, int16_t sourceY,
                                int16_t sourceWidth, int16_t sourceHeight, uint32_t rop);
    static int16_t opDeleteDC(void* context, CCHDC dc);
    static void opInvalidateRect(void* context, CCHWND window, const CCRect* rect, int16_t erase);
    static void opUpdateWindow(void* context, CCHWND window);
    static uint16_t opSetTimer(void* context, CCHWND window, uint16_t id, uint16_t elapse,
                               void* callback);
    static int16_t opKillTimer(void* context, CCHWND window, uint16_t id);
    static int16_t opMessageBox(void* context, CCHWND owner, const char* text, const char* caption,
                                uint16_t style);
    static uint16_t opUnlockSegment(void* context, uint16_t segment);

    static CustomControlHost& self(void* context) {
        return *static_cast<CustomControlHost*>(context);
    }

    CCHost m_table{};
    std::vector<std::unique_ptr<Library>> m_libraries;
    // Only the keys count: file names that loadLibrary gave up on and will not try again until
    // unloadAll clears them.
    QHash<QString, bool> m_failedLibraries;
    QHash<CCHWND, CustomControl*> m_windows;
    QSet<CCControl*> m_controls;
    std::map<uint16_t, GdiObject> m_gdi;
    // Adding or removing a timer can move the others, so no reference to an element may be kept
    // across a call into a library.
    std::vector<Timer> m_timers;
    // The bitmap every new memory context starts with, made on first need; opDeleteObject refuses
    // to remove it.
    CCHGDIOBJ m_stockBitmap = 0;
    uint16_t m_nextWindow = 1;
    uint16_t m_nextGdi = 1;
    uint16_t m_nextInstance = 1;
    uint64_t m_timerSerial = 0;
    bool m_manualClock = false;
    // The host's own time in milliseconds; only advanceClock moves it.
    qint64 m_now = 0;
    bool m_postRoutineAdded = false;
};

// A handle no entry of map holds; 0 when all are taken.
template <typename Map> uint16_t CustomControlHost::freeHandle(const Map& map, uint16_t& next) {
    // At most 65535 tries visit each nonzero handle once. The search goes on from the last handle
    // given out, so a freed number is not reused at once; after 65535 the counter skips 0, which
    // means failure, and goes on at 1.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        uint16_t handle = next++;
        if (next == 0)
            next = 1;
        if (handle != 0 && !map.contains(handle))
            return handle;
    }
    return 0;
}

} // namespace qxbar
