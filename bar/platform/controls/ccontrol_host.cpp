// The custom-control host: loader, services, window operations and the control window.
#include "platform/controls/ccontrol_host.h"

#include "platform/controls/ccontrol_resources.h"
#include "platform/desktop/messagebox.h"
#include "platform/forms/key_codes.h"
#include "platform/system/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// The host's record of one control instance; the library only ever sees its address.
struct CCControl {
    qxbar::CustomControl* owner = nullptr;
    const CCModel* model = nullptr;
    std::vector<uint8_t> data;
};

namespace qxbar {

namespace {

int32_t makeLong(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) |
                                static_cast<uint16_t>(low));
}

int16_t clamp16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Which library provides which control class: the program's list of custom controls.
struct ControlLibraryName {
    const char* className;
    const char* fileName;
};
constexpr ControlLibraryName kControlLibraries[] = {{"Spinner", "libspinner.so"}};

struct Library {
    QString path;
    void* handle = nullptr;
    CCHINSTANCE instance = 0;
    std::span<const uint8_t> resources;
    CCExitProc exit = nullptr;
    std::vector<const CCModel*> models;
};

struct GdiObject {
    enum class Kind { Bitmap, DeviceContext } kind = Kind::Bitmap;
    QImage image;                // a bitmap's pixels
    QPainter* painter = nullptr; // a window or supplied context draws here
    bool memory = false;         // a memory context draws into its selected bitmap
    CCHGDIOBJ selected = 0;
};

// A timer is often killed from inside its own tick, so its QTimer goes at the next turn.
struct LaterDeleter {
    void operator()(QTimer* timer) const {
        timer->stop();
        timer->deleteLater();
    }
};

struct Timer {
    CCHWND window = 0;
    uint16_t id = 0;
    int interval = 0;
    qint64 due = 0;
    uint64_t serial = 0;
    std::unique_ptr<QTimer, LaterDeleter> clock;
};

} // namespace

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
    CCControl* control(CCHCTL handle) const {
        return m_controls.contains(handle) ? handle : nullptr;
    }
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
    QHash<QString, bool> m_failedLibraries;
    QHash<CCHWND, CustomControl*> m_windows;
    QSet<CCControl*> m_controls;
    std::map<uint16_t, GdiObject> m_gdi;
    std::vector<Timer> m_timers;
    CCHGDIOBJ m_stockBitmap = 0;
    uint16_t m_nextWindow = 1;
    uint16_t m_nextGdi = 1;
    uint16_t m_nextInstance = 1;
    uint64_t m_timerSerial = 0;
    bool m_manualClock = false;
    qint64 m_now = 0;
    bool m_postRoutineAdded = false;
};

CustomControlHost::CustomControlHost() {
    m_table.size = sizeof(CCHost);
    m_table.version = CC_HOST_VERSION;
    m_table.context = this;
    m_table.service = &CustomControlHost::service;
    CCWindowOps& ops = m_table.ops;
    ops.LoadBitmap = &opLoadBitmap;
    ops.DeleteObject = &opDeleteObject;
    ops.BeginPaint = &opBeginPaint;
    ops.EndPaint = &opEndPaint;
    ops.GetClientRect = &opGetClientRect;
    ops.GetObject = &opGetObject;
    ops.CreateCompatibleDC = &opCreateCompatibleDC;
    ops.SelectObject = &opSelectObject;
    ops.StretchBlt = &opStretchBlt;
    ops.DeleteDC = &opDeleteDC;
    ops.InvalidateRect = &opInvalidateRect;
    ops.UpdateWindow = &opUpdateWindow;
    ops.SetTimer = &opSetTimer;
    ops.KillTimer = &opKillTimer;
    ops.MessageBox = &opMessageBox;
    ops.UnlockSegment = &opUnlockSegment;
}

// ---- Loader ----

const CCModel* CustomControlHost::loadClass(const QString& className) {
    for (const auto& library : m_libraries)
        for (const CCModel* model : library->models)
            if (className.compare(QLatin1String(model->className), Qt::CaseInsensitive) == 0)
                return model;
    for (const ControlLibraryName& entry : kControlLibraries) {
        if (className.compare(QLatin1String(entry.className), Qt::CaseInsensitive) != 0)
            continue;
        if (Library* library = loadLibrary(entry.fileName))
            for (const CCModel* model : library->models)
                if (className.compare(QLatin1String(model->className), Qt::CaseInsensitive) == 0)
                    return model;
    }
    return nullptr;
}

QString CustomControlHost::libraryPath(const QString& className) const {
    for (const auto& library : m_libraries)
        for (const CCModel* model : library->models)
            if (className.compare(QLatin1String(model->className), Qt::CaseInsensitive) == 0)
                return library->path;
    return {};
}

Library* CustomControlHost::loadLibrary(const char* fileName) {
    const QString name = QString::fromLatin1(fileName);
    if (m_failedLibraries.contains(name))
        return nullptr;
    for (const QString& directory : ccontrol::searchDirectories()) {
        const QString path = QDir(directory).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning("custom control %s: %s", qPrintable(path), dlerror());
            continue;
        }
        auto entry = reinterpret_cast<CCLibEntryProc>(dlsym(handle, CC_LIBENTRY_SYMBOL));
        auto init = reinterpret_cast<CCInitProc>(dlsym(handle, CC_INIT_SYMBOL));
        auto exit = reinterpret_cast<CCExitProc>(dlsym(handle, CC_EXIT_SYMBOL));
        auto section = static_cast<const CCResourceSection*>(dlsym(handle, CC_RESOURCES_SYMBOL));
        if (!entry || !init || !exit) {
            qWarning("custom control %s: entry points missing", qPrintable(path));
            dlclose(handle);
            continue;
        }
        auto library = std::make_unique<Library>();
        library->path = path;
        library->handle = handle;
        library->instance = m_nextInstance++;
        library->exit = exit;
        if (section && section->data)
            library->resources = {section->data, section->size};
        Library* loaded = library.get();
        m_libraries.push_back(std::move(library));
        // The models register from inside VBINITCC, so the library must be listed first.
        if (!entry(loaded->instance, &m_table) || !init(CC_HOST_VERSION, 1) ||
            loaded->models.empty()) {
            qWarning("custom control %s: registration failed", qPrintable(path));
            exit(CC_WEP_FREE_DLL);
            dlclose(handle);
            m_libraries.pop_back();
            break;
        }
        if (!m_postRoutineAdded) {
            qAddPostRoutine(&ccontrol::unloadLibraries);
            m_postRoutineAdded = true;
        }
        return loaded;
    }
    m_failedLibraries.insert(name, true);
    return nullptr;
}

void CustomControlHost::unloadAll() {
    for (CCControl* control : std::as_const(m_controls))
        control->model = nullptr;
    m_timers.clear();
    while (!m_libraries.empty()) {
        std::unique_ptr<Library> library = std::move(m_libraries.back());
        m_libraries.pop_back();
        library->exit(CC_WEP_FREE_DLL);
        dlclose(library->handle);
    }
    m_failedLibraries.clear();
}

// ---- Controls ----

template <typename Map> uint16_t CustomControlHost::freeHandle(const Map& map, uint16_t& next) {
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        uint16_t handle = next++;
        if (next == 0)
            next = 1;
        if (handle != 0 && !map.contains(handle))
            return handle;
    }
    return 0;
}

CCControl* CustomControlHost::createControl(CustomControl* owner, const CCModel* model) {
    uint16_t handle = freeHandle(m_windows, m_nextWindow);
    if (!handle)
        return nullptr;
    auto* control = new CCControl;
    control->owner = owner;
    control->model = model;
    control->data.assign(model->privateDataSize, 0);
    m_controls.insert(control);
    m_windows.insert(handle, owner);
    owner->m_window = handle;
    return control;
}

void CustomControlHost::destroyControl(CCControl* control) {
    killTimersOf(control->owner->m_window);
    m_windows.remove(control->owner->m_window);
    m_controls.remove(control);
    delete control;
}

int32_t CustomControlHost::send(CCControl* control, uint16_t message, uint16_t wordParam,
                                int32_t longParam) {
    if (!control || !control->model)
        return 0;
    return control->model->controlProc(control, control->owner->m_window, message, wordParam,
                                       longParam);
}

// ---- Services ----

int32_t CustomControlHost::service(void* context, uint16_t number, void* args) {
    CustomControlHost& host = self(context);
    if (!args)
        return 0;
    switch (number) {
    case CC_SERVICE_REGISTER_MODEL:
        return host.registerModel(*static_cast<CCRegisterModelArgs*>(args));
    case CC_SERVICE_DEREF_CONTROL: {
        auto* deref = static_cast<CCDerefControlArgs*>(args);
        CCControl* control = host.control(deref->control);
        deref->privateData = control && !control->data.empty() ? control->data.data() : nullptr;
        return deref->privateData != nullptr;
    }
    case CC_SERVICE_DEF_CONTROL_PROC:
        return host.defaultControlProc(*static_cast<CCDefControlProcArgs*>(args));
    case CC_SERVICE_FIRE_EVENT:
        return host.fireEvent(*static_cast<CCFireEventArgs*>(args));
    default:
        return 0;
    }
}

int32_t CustomControlHost::registerModel(const CCRegisterModelArgs& args) {
    const CCModel* model = args.model;
    auto library = std::find_if(m_libraries.begin(), m_libraries.end(),
                                [&](const auto& l) { return l->instance == args.instance; });
    if (library == m_libraries.end() || !model || model->version != CC_MODEL_VERSION ||
        !model->controlProc || !model->className || model->privateDataSize > 4096)
        return 0;
    (*library)->models.push_back(model);
    return 1;
}

int32_t CustomControlHost::defaultControlProc(const CCDefControlProcArgs& args) {
    CCControl* control = this->control(args.control);
    if (!control)
        return 0;
    CustomControl* owner = control->owner;
    if ((args.message == WM_KEYDOWN || args.message == WM_KEYUP) && owner->m_keyEvent) {
        // Dialog keys and, unless the model asks for them, arrows belong to the form.
        const uint16_t key = args.wordParam;
        const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
        const bool wantsArrows = control->model && (control->model->flags & CC_MODEL_ARROW_KEYS);
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (arrow && !wantsArrows))
            owner->m_keyEvent->ignore();
    }
    return 0;
}

int32_t CustomControlHost::fireEvent(const CCFireEventArgs& args) {
    CCControl* control = this->control(args.control);
    if (!control || !control->model || !control->model->events)
        return 0;
    const CCEventEntry* entry = control->model->events;
    for (int index = 0; entry->standard || entry->info; ++entry, ++index) {
        if (index != args.event)
            continue;
        const QString name =
            entry->info && entry->info->name ? QString::fromLatin1(entry->info->name) : QString();
        QPointer<CustomControl> owner(control->owner);
        owner->eventFired(index, name);
        if (owner)
            emit owner->fired(index, name);
        return 0;
    }
    return 0;
}

// ---- Window operations ----

uint16_t CustomControlHost::addGdi(GdiObject object) {
    uint16_t handle = freeHandle(m_gdi, m_nextGdi);
    if (handle)
        m_gdi.emplace(handle, std::move(object));
    return handle;
}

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
    if (!found || found->kind != GdiObject::Kind::Bitmap || object == host.m_stockBitmap)
        return 0;
    host.m_gdi.erase(object);
    return 1;
}

CCHDC CustomControlHost::createPainterContext(QPainter* painter) {
    GdiObject dc;
    dc.kind = GdiObject::Kind::DeviceContext;
    dc.painter = painter;
    return addGdi(std::move(dc));
}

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
    CustomControl* owner = self(context).window(window);
    *rect = {0, 0, 0, 0};
    if (owner)
        *rect = {0, 0, clamp16(owner->width()), clamp16(owner->height())};
}

int16_t CustomControlHost::opGetObject(void* context, CCHGDIOBJ object, int16_t size, void* out) {
    GdiObject* found = self(context).gdi(object);
    if (!found || found->kind != GdiObject::Kind::Bitmap || !out || size <= 0)
        return 0;
    CCBitmap info{};
    info.width = clamp16(found->image.width());
    info.height = clamp16(found->image.height());
    info.widthBytes = clamp16((found->image.width() * 4 + 15) / 16 * 2);
    info.planes = 1;
    info.bitsPixel = 4;
    const size_t copied = std::min(static_cast<size_t>(size), sizeof info);
    std::memcpy(out, &info, copied);
    return static_cast<int16_t>(copied);
}

CCHDC CustomControlHost::opCreateCompatibleDC(void* context, CCHDC) {
    CustomControlHost& host = self(context);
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

CCHGDIOBJ CustomControlHost::opSelectObject(void* context, CCHDC dc, CCHGDIOBJ object) {
    CustomControlHost& host = self(context);
    GdiObject* target = host.gdi(dc);
    GdiObject* selected = host.gdi(object);
    if (!target || target->kind != GdiObject::Kind::DeviceContext || !target->memory || !selected ||
        selected->kind != GdiObject::Kind::Bitmap)
        return 0;
    return std::exchange(target->selected, object);
}

int16_t CustomControlHost::opStretchBlt(void* context, CCHDC dest, int16_t x, int16_t y,
                                        int16_t width, int16_t height, CCHDC source,
                                        int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                                        int16_t sourceHeight, uint32_t rop) {
    CustomControlHost& host = self(context);
    GdiObject* to = host.gdi(dest);
    GdiObject* from = host.gdi(source);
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
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, bitmap->image, origin);
        painter.restore();
    };
    if (to->painter) {
        draw(*to->painter);
    } else if (to->memory) {
        GdiObject* canvas = host.gdi(to->selected);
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
    owner->m_invalid = true;
    if (rect)
        owner->update(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        owner->update();
}

void CustomControlHost::opUpdateWindow(void* context, CCHWND window) {
    CustomControl* owner = self(context).window(window);
    if (owner && owner->m_invalid && owner->isVisible() && !owner->m_paintPainter)
        owner->repaint();
}

void CustomControlHost::startClock(Timer& timer) {
    timer.due = m_now + timer.interval;
    if (m_manualClock) {
        timer.clock.reset();
        return;
    }
    timer.clock.reset(new QTimer);
    timer.clock->setInterval(timer.interval);
    const CCHWND window = timer.window;
    const uint16_t id = timer.id;
    QObject::connect(timer.clock.get(), &QTimer::timeout,
                     [this, window, id] { deliverTimer(window, id); });
    timer.clock->start();
}

uint16_t CustomControlHost::opSetTimer(void* context, CCHWND window, uint16_t id, uint16_t elapse,
                                       void* callback) {
    CustomControlHost& host = self(context);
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
    timer->interval = std::max<int>(elapse, 1);
    timer->serial = ++host.m_timerSerial;
    host.startClock(*timer);
    return id ? id : 1;
}

int16_t CustomControlHost::opKillTimer(void* context, CCHWND window, uint16_t id) {
    CustomControlHost& host = self(context);
    const auto removed = std::erase_if(
        host.m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return removed ? 1 : 0;
}

void CustomControlHost::killTimersOf(CCHWND window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

void CustomControlHost::deliverTimer(CCHWND window, uint16_t id) {
    if (CustomControl* owner = this->window(window))
        send(owner->m_control, WM_TIMER, id, 0);
}

void CustomControlHost::setManualClock(bool manual) {
    m_manualClock = manual;
    for (Timer& timer : m_timers)
        startClock(timer);
}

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
        m_now = next->due;
        next->due += next->interval;
        deliverTimer(next->window, next->id);
    }
    m_now = target;
}

int16_t CustomControlHost::opMessageBox(void*, CCHWND, const char* text, const char* caption,
                                        uint16_t style) {
    // The bar's own message box: the same look, the same test hook and message log.
    const QString message = QString::fromLatin1(text ? text : "");
    const QString title = QString::fromLatin1(caption ? caption : "Error");
    return static_cast<int16_t>(MessageBox(message, style, title));
}

uint16_t CustomControlHost::opUnlockSegment(void*, uint16_t) {
    // Linux has no movable segments; unlocking is always done.
    return 0;
}

// ---- Public functions ----

namespace ccontrol {

QStringList searchDirectories() {
    QStringList directories;
    for (const QString& directory :
         qEnvironmentVariable("QXBAR_CONTROL_PATH").split(u':', Qt::SkipEmptyParts))
        directories << directory;
    const QString programDirectory = ProgramDirectory();
    directories << programDirectory;
    directories << QDir::cleanPath(programDirectory + u'/' + QStringLiteral(QXBAR_CONTROL_RELDIR));
    directories.removeDuplicates();
    return directories;
}

const CCModel* loadControlClass(const QString& className) {
    return CustomControlHost::instance().loadClass(className);
}

QString loadedLibraryPath(const QString& className) {
    return CustomControlHost::instance().libraryPath(className);
}

void unloadLibraries() {
    CustomControlHost::instance().unloadAll();
}

void setManualClock(bool manual) {
    CustomControlHost::instance().setManualClock(manual);
}

void advanceClock(int milliseconds) {
    CustomControlHost::instance().advanceClock(milliseconds);
}

int liveGdiObjects() {
    return CustomControlHost::instance().gdiCount();
}

int liveTimers() {
    return CustomControlHost::instance().timerCount();
}

} // namespace ccontrol

// ---- CustomControl ----

static const CCPropertyInfo* valueProperty(const CCControl* control);

CustomControl::CustomControl(const QString& className, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    CustomControlHost& host = CustomControlHost::instance();
    const CCModel* model = host.loadClass(className);
    if (!model)
        return;
    m_control = host.createControl(this, model);
    if (!m_control)
        return;
    setFocusPolicy(model->flags & CC_MODEL_FOCUS ? Qt::StrongFocus : Qt::NoFocus);
    if (const CCPropertyInfo* info = valueProperty(m_control))
        setValue(static_cast<int16_t>(info->defaultValue));
    sendMessage(WM_CREATE, 0, 0);
}

CustomControl::~CustomControl() {
    if (!m_control)
        return;
    sendMessage(WM_DESTROY, 0, 0);
    CustomControlHost::instance().destroyControl(m_control);
}

bool CustomControl::isLoaded() const {
    return m_control && m_control->model;
}

const CCModel* CustomControl::model() const {
    return m_control ? m_control->model : nullptr;
}

// The property the model describes as "Value", kept as an integer in the private data.
static const CCPropertyInfo* valueProperty(const CCControl* control) {
    if (!control || !control->model || !control->model->properties)
        return nullptr;
    for (const CCPropertyEntry* entry = control->model->properties; entry->standard || entry->info;
         ++entry) {
        const CCPropertyInfo* info = entry->info;
        if (info && info->name && qstricmp(info->name, "Value") == 0 &&
            (info->flags & CC_PROP_TYPE_MASK) == CC_PROP_TYPE_INTEGER &&
            size_t{info->dataOffset} + sizeof(int16_t) <= control->data.size())
            return info;
    }
    return nullptr;
}

int16_t CustomControl::value() const {
    const CCPropertyInfo* info = valueProperty(m_control);
    if (!info)
        return 0;
    int16_t value = 0;
    std::memcpy(&value, m_control->data.data() + info->dataOffset, sizeof value);
    return value;
}

void CustomControl::setValue(int16_t value) {
    if (const CCPropertyInfo* info = valueProperty(m_control))
        std::memcpy(m_control->data.data() + info->dataOffset, &value, sizeof value);
}

int32_t CustomControl::sendMessage(uint16_t message, uint16_t wordParam, int32_t longParam) {
    return CustomControlHost::instance().send(m_control, message, wordParam, longParam);
}

void CustomControl::paintInto(QPainter& painter) {
    if (!isLoaded())
        return;
    CustomControlHost& host = CustomControlHost::instance();
    const CCHDC dc = host.createPainterContext(&painter);
    sendMessage(WM_PAINT, dc, 0);
    host.releaseContextsOf(&painter);
}

void CustomControl::eventFired(int, const QString&) {}

void CustomControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isLoaded()) {
        painter.fillRect(rect(), palette().button());
        return;
    }
    m_paintPainter = &painter;
    sendMessage(WM_PAINT, 0, 0);
    m_paintPainter = nullptr;
    // A context the control did not end must not outlive this painter.
    CustomControlHost::instance().releaseContextsOf(&painter);
    if (hasFocus())
        paintFocusMark(painter);
}

// The control paints its whole face and knows nothing of the focus, so the host marks it: a
// dotted rectangle inside the edge, in black and white dashes so it shows on any face.
void CustomControl::paintFocusMark(QPainter& painter) {
    const QRect mark = rect().adjusted(2, 2, -3, -3);
    if (mark.width() < 2 || mark.height() < 2)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(mark);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(mark);
}

void CustomControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sendMessage(WM_SIZE, 0, makeLong(width(), height()));
    const CCModel* m = model();
    if (m && (m->classStyle & (CC_CS_HREDRAW | CC_CS_VREDRAW)))
        update();
}

void CustomControl::sendMouse(uint16_t message, QMouseEvent* event) {
    uint16_t keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    const QPoint at = event->position().toPoint();
    sendMessage(message, keys, makeLong(clamp16(at.x()), clamp16(at.y())));
}

void CustomControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        sendMouse(WM_LBUTTONDOWN, event);
    } else if (event->button() == Qt::RightButton) {
        sendMouse(WM_RBUTTONDOWN, event);
    }
}

void CustomControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as a press and then this event, Windows
    // as one message; when the press already went out it stands for the double click.
    if (event->button() != Qt::LeftButton || m_leftDown)
        return;
    // Windows sends a double click only to classes that ask for it, else a second press.
    const CCModel* m = model();
    m_leftDown = true;
    sendMouse(m && (m->classStyle & CC_CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event);
}

void CustomControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        sendMouse(WM_LBUTTONUP, event);
    } else if (event->button() == Qt::RightButton) {
        sendMouse(WM_RBUTTONUP, event);
    }
}

void CustomControl::mouseMoveEvent(QMouseEvent* event) {
    sendMouse(WM_MOUSEMOVE, event);
}

// A control that vanishes under a held button never sees the release; end the press so
// its auto-repeat stops.
void CustomControl::releaseLeftButton() {
    if (!m_leftDown)
        return;
    m_leftDown = false;
    sendMessage(WM_LBUTTONUP, 0, 0);
}

void CustomControl::hideEvent(QHideEvent* event) {
    releaseLeftButton();
    QWidget::hideEvent(event);
}

void CustomControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        releaseLeftButton();
    QWidget::changeEvent(event);
}

bool CustomControl::sendKey(uint16_t message, QKeyEvent* event, uint32_t flags) {
    const auto key = static_cast<uint16_t>(VirtualKeyCode(event->key()));
    if (!key || !isLoaded())
        return false;
    // X key codes are the PC scan codes plus 8 for the keys a control cares about.
    const uint32_t scan = (event->nativeScanCode() >= 8 ? event->nativeScanCode() - 8 : 0) & 0xFF;
    event->accept();
    m_keyEvent = event;
    sendMessage(message, key, static_cast<int32_t>(1u | (scan << 16) | flags));
    m_keyEvent = nullptr;
    return true;
}

void CustomControl::keyPressEvent(QKeyEvent* event) {
    if (!sendKey(WM_KEYDOWN, event, event->isAutoRepeat() ? CC_KEY_WAS_DOWN : 0))
        QWidget::keyPressEvent(event);
}

void CustomControl::keyReleaseEvent(QKeyEvent* event) {
    // Windows sends no key up between typematic repeats.
    if (event->isAutoRepeat())
        return;
    if (!sendKey(WM_KEYUP, event, CC_KEY_WAS_DOWN | CC_KEY_RELEASING))
        QWidget::keyReleaseEvent(event);
}

void CustomControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    sendMessage(WM_SETFOCUS, 0, 0);
    update(); // the focus mark
}

void CustomControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    sendMessage(WM_KILLFOCUS, 0, 0);
    update();
}

} // namespace qxbar
