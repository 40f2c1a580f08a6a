// The custom-control host's window operations: bitmaps, device contexts, painting, timers.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"
#include "platform/desktop/messagebox.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace qxbar {

// Returns 0 when no handle is free; the object is then dropped, so callers can pass the result
// straight on as a failure.
uint16_t CustomControlHost::addGdi(GdiObject object) {
    uint16_t handle = freeHandle(m_gdi, m_nextGdi);
    if (handle)
        m_gdi.emplace(handle, std::move(object));
    return handle;
}

// The instance selects whose resources are searched, so equal ids in two libraries do not clash.
// An unknown instance or an unreadable bitmap gives 0.
CCHBITMAP CustomControlHost::opLoadBitmap(void* context, CCHINSTANCE instance, const char* name) {
    CustomControlHost& host = self(context);
    for (const auto& library : host.m_libraries) {
        if (library->instance != instance)
            continue;
        QImage image = ccontrol::loadBitmapResource(library->resources, name);
        if (image.isNull())
            return 0;
        GdiObject bitmap;
        bitmap.image = std::move(image);
        return host.addGdi(std::move(bitmap));
    }
    return 0;
}

int16_t CustomControlHost::opDeleteObject(void* context, CCHGDIOBJ object) {
    CustomControlHost& host = self(context);
    GdiObject* found = host.gdi(object);
    // Contexts have to go through opDeleteDC, and the stock bitmap is shared by the memory
    // contexts, so both are refused.
    if (!found || found->kind != GdiObject::Kind::Bitmap || object == host.m_stockBitmap)
        return 0;
    host.m_gdi.erase(object);
    return 1;
}

// The context borrows the painter. Before the painter is destroyed, releaseContextsOf has to drop
// the contexts that still point to it.
CCHDC CustomControlHost::createPainterContext(QPainter* painter) {
    GdiObject dc;
    dc.kind = GdiObject::Kind::DeviceContext;
    dc.painter = painter;
    return addGdi(std::move(dc));
}

// Needs a real painter: bitmaps and memory contexts hold null in this field and would all match a
// null argument.
void CustomControlHost::releaseContextsOf(QPainter* painter) {
    std::erase_if(m_gdi, [&](const auto& item) { return item.second.painter == painter; });
}

CCHDC CustomControlHost::opBeginPaint(void* context, CCHWND window, CCPaintStruct* paint) {
    CustomControlHost& host = self(context);
    CustomControl* owner = host.window(window);
    if (!owner || !paint)
        return 0;
    // Outside a paint event the context exists but draws nowhere, as for a hidden window.
    CCHDC dc = host.createPainterContext(owner->m_paintPainter);
    // The pending request is met by this paint, so opUpdateWindow does nothing more until
    // opInvalidateRect sets the flag again.
    owner->m_invalid = false;
    paint->hdc = dc;
    paint->erase = 0;
    paint->paint = {0, 0, clamp16(owner->width()), clamp16(owner->height())};
    return dc;
}

void CustomControlHost::opEndPaint(void* context, CCHWND, const CCPaintStruct* paint) {
    CustomControlHost& host = self(context);
    if (paint && host.gdi(paint->hdc))
        host.deleteContext(paint->hdc);
}

void CustomControlHost::opGetClientRect(void* context, CCHWND window, CCRect* rect) {
    if (!rect)
        return;
    // For an unknown window the rectangle is still written, as all zeros, so the caller never
    // reads leftover values.
    CustomControl* owner = self(context).window(window);
    *rect = {0, 0, 0, 0};
    if (owner)
        *rect = {0, 0, clamp16(owner->width()), clamp16(owner->height())};
}

// Copies as much of the description as fits in size bytes and returns that number, so a caller
// with a shorter buffer gets the first fields only.
int16_t CustomControlHost::opGetObject(void* context, CCHGDIOBJ object, int16_t size, void* out) {
    GdiObject* found = self(context).gdi(object);
    if (!found || found->kind != GdiObject::Kind::Bitmap || !out || size <= 0)
        return 0;
    CCBitmap info{};
    info.width = clamp16(found->image.width());
    info.height = clamp16(found->image.height());
    // Describes the bitmap as 4 bits per pixel with rows padded to 16-bit words, not the RGB32
    // image really held. A width of 10 gives (40 + 15) / 16 = 3 words, or 6 bytes.
    info.widthBytes = clamp16((found->image.width() * 4 + 15) / 16 * 2);
    info.planes = 1;
    info.bitsPixel = 4;
    const size_t copied = std::min(static_cast<size_t>(size), sizeof info);
    std::memcpy(out, &info, copied);
    return static_cast<int16_t>(copied);
}

CCHDC CustomControlHost::opCreateCompatibleDC(void* context, CCHDC) {
    CustomControlHost& host = self(context);
    // As on Windows, a new memory context already holds a 1 by 1 bitmap, so the first
    // opSelectObject has an old handle to return and the library can select it back later.
    if (!host.m_stockBitmap) {
        GdiObject stock;
        stock.image = QImage(1, 1, QImage::Format_RGB32);
        stock.image.fill(Qt::black);
        host.m_stockBitmap = host.addGdi(std::move(stock));
    }
    GdiObject dc;
    dc.kind = GdiObject::Kind::DeviceContext;
    dc.memory = true;
    dc.selected = host.m_stockBitmap;
    return host.addGdi(std::move(dc));
}

// Works on memory contexts only, as a painter context has no bitmap to exchange. The old handle is
// returned so that the caller can restore it; 0 means nothing was changed.
CCHGDIOBJ CustomControlHost::opSelectObject(void* context, CCHDC dc, CCHGDIOBJ object) {
    CustomControlHost& host = self(context);
    GdiObject* target = host.gdi(dc);
    GdiObject* selected = host.gdi(object);
    if (!target || target->kind != GdiObject::Kind::DeviceContext || !target->memory || !selected ||
        selected->kind != GdiObject::Kind::Bitmap)
        return 0;
    return std::exchange(target->selected, object);
}

// Copies from the bitmap selected in a memory context to a painter or to another memory context's
// bitmap. A destination with neither, as opBeginPaint makes outside a paint event, counts as
// success with nothing drawn.
int16_t CustomControlHost::opStretchBlt(void* context, CCHDC dest, int16_t x, int16_t y,
                                        int16_t width, int16_t height, CCHDC source,
                                        int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                                        int16_t sourceHeight, uint32_t rop) {
    CustomControlHost& host = self(context);
    GdiObject* to = host.gdi(dest);
    GdiObject* from = host.gdi(source);
    // Plain copying is the only raster operation supported. Bitmaps leave memory false, so testing
    // that flag also rules out a bitmap handle given as the source.
    if (rop != CC_SRCCOPY || !to || !from || to->kind != GdiObject::Kind::DeviceContext ||
        !from->memory)
        return 0;
    GdiObject* bitmap = host.gdi(from->selected);
    if (!bitmap)
        return 0;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 1;
    const QRect target(x, y, width, height);
    const QRect origin(sourceX, sourceY, sourceWidth, sourceHeight);
    auto draw = [&](QPainter& painter) {
        // Windows stretches by dropping or repeating whole pixels.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Source mode overwrites the destination instead of blending, as a plain copy should. The
        // save and restore around it matter because the painter may be the one of the running
        // paint event, used again afterwards.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, bitmap->image, origin);
        painter.restore();
    };
    if (to->painter) {
        draw(*to->painter);
    } else if (to->memory) {
        GdiObject* canvas = host.gdi(to->selected);
        // An image cannot be read and painted at once, so source and destination may not share a
        // bitmap, even through two different contexts.
        if (!canvas || canvas == bitmap || dest == source)
            return 0;
        QPainter painter(&canvas->image);
        draw(painter);
    }
    return 1;
}

int16_t CustomControlHost::opDeleteDC(void* context, CCHDC dc) {
    CustomControlHost& host = self(context);
    GdiObject* found = host.gdi(dc);
    if (!found || found->kind != GdiObject::Kind::DeviceContext)
        return 0;
    host.deleteContext(dc);
    return 1;
}

void CustomControlHost::opInvalidateRect(void* context, CCHWND window, const CCRect* rect,
                                         int16_t) {
    CustomControl* owner = self(context).window(window);
    if (!owner)
        return;
    // Records the request for opUpdateWindow, since update only schedules a paint for later.
    owner->m_invalid = true;
    if (rect)
        owner->update(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        owner->update();
}

void CustomControlHost::opUpdateWindow(void* context, CCHWND window) {
    CustomControl* owner = self(context).window(window);
    // Paints at once only when something is pending and the widget is visible. While
    // m_paintPainter is set a paint is already running, and a repaint from inside it would
    // recurse.
    if (owner && owner->m_invalid && owner->isVisible() && !owner->m_paintPainter)
        owner->repaint();
}

// Starts the full interval over from m_now, on either clock. Replacing the old QTimer goes through
// LaterDeleter, so this may also be called from inside that timer's tick.
void CustomControlHost::startClock(Timer& timer) {
    timer.due = m_now + timer.interval;
    if (m_manualClock) {
        timer.clock.reset();
        return;
    }
    timer.clock.reset(new QTimer);
    timer.clock->setInterval(timer.interval);
    // The tick captures window and id rather than the Timer, whose address changes when m_timers
    // grows or shrinks.
    const CCHWND window = timer.window;
    const uint16_t id = timer.id;
    QObject::connect(timer.clock.get(), &QTimer::timeout,
                     [this, window, id] { deliverTimer(window, id); });
    timer.clock->start();
}

uint16_t CustomControlHost::opSetTimer(void* context, CCHWND window, uint16_t id, uint16_t elapse,
                                       void* callback) {
    CustomControlHost& host = self(context);
    // Timers report through WM_TIMER messages only, so a request with a callback is refused, as is
    // one for an unknown window.
    if (callback || !host.window(window))
        return 0;
    auto found = std::find_if(host.m_timers.begin(), host.m_timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    Timer* timer = nullptr;
    if (found != host.m_timers.end()) {
        timer = &*found; // Windows resets a timer that is set again
    } else {
        host.m_timers.emplace_back();
        timer = &host.m_timers.back();
        timer->window = window;
        timer->id = id;
    }
    // An interval of 0 is raised to 1, because advanceClock would never get past a timer whose due
    // time does not move.
    timer->interval = std::max<int>(elapse, 1);
    // Setting a timer again also renews its place in line: among timers due at the same moment it
    // now comes last.
    timer->serial = ++host.m_timerSerial;
    host.startClock(*timer);
    return id ? id : 1;
}

int16_t CustomControlHost::opKillTimer(void* context, CCHWND window, uint16_t id) {
    CustomControlHost& host = self(context);
    // Erasing the entry destroys its QTimer through LaterDeleter, which lets a control kill a
    // timer while handling its tick.
    const auto removed = std::erase_if(
        host.m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return removed ? 1 : 0;
}

void CustomControlHost::killTimersOf(CCHWND window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

// The window is looked up at the moment of the tick, so nothing is sent if it is no longer
// registered.
void CustomControlHost::deliverTimer(CCHWND window, uint16_t id) {
    if (CustomControl* owner = this->window(window))
        send(owner->m_control, WM_TIMER, id, 0);
}

// Every running timer begins its interval anew in the new mode: its QTimer is dropped for the
// manual clock or created for the real one.
void CustomControlHost::setManualClock(bool manual) {
    m_manualClock = manual;
    for (Timer& timer : m_timers)
        startClock(timer);
}

// Plays the ticks up to the target in order of due time. With one timer of 30 set at time 0,
// advancing by 100 ticks at 30, 60 and 90 and leaves it due at 120, with the clock at 100. A
// negative amount counts as 0.
void CustomControlHost::advanceClock(int milliseconds) {
    const qint64 target = m_now + std::max(milliseconds, 0);
    for (;;) {
        // Handlers may set or kill timers, so pick the next one afresh each time.
        auto next =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.serial < b.serial;
            });
        if (next == m_timers.end() || next->due > target)
            break;
        // The clock stands at the tick's own time while it is handled, so a timer set by the
        // handler counts from there and may still fire in this same run.
        m_now = next->due;
        // Has to happen before delivery: the handler may set or kill timers, after which next no
        // longer points to a valid element.
        next->due += next->interval;
        deliverTimer(next->window, next->id);
    }
    // Covers the rest of the span after the last tick, or all of it when nothing was due.
    m_now = target;
}

int16_t CustomControlHost::opMessageBox(void*, CCHWND, const char* text, const char* caption,
                                        uint16_t style) {
    // The bar's own message box: the same look, the same test hook and message log.
    const QString message = QString::fromLatin1(text ? text : "");
    // A null caption becomes "Error", the title Windows gives a message box without one; an empty
    // caption stays empty.
    const QString title = QString::fromLatin1(caption ? caption : "Error");
    return static_cast<int16_t>(MessageBox(message, style, title));
}

uint16_t CustomControlHost::opUnlockSegment(void*, uint16_t) {
    // Linux has no movable segments; unlocking is always done.
    return 0;
}

} // namespace qxbar
