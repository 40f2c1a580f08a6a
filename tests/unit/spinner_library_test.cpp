// Drives the real spinner library message by message through a recording host of the test's
// own, with a clock the test advances by hand.
#include "ccontrol_interface.h"
#include "platform/controls/ccontrol_resources.h"
#include "spinner_names.h"

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Positions in the model's event list: five standard events take 0 to 4, so the control's own two
// follow at 5 and 6.
constexpr uint16_t kSpinDown = 5;
constexpr uint16_t kSpinUp = 6;
// Shows up in the log as decimal 81.
constexpr CCHWND kWindow = 0x51;

// The host the library talks to. Every call lands in the log, in order.
class TestHost {
  public:
    // The lambdas capture nothing, so they convert to the plain function pointers of the table and
    // find their host through the context argument. As the table holds this, a copied or moved
    // TestHost would still log into the old object.
    TestHost() {
        m_table.size = sizeof(CCHost);
        m_table.version = CC_HOST_VERSION;
        m_table.context = this;
        m_table.service = &service;
        CCWindowOps& ops = m_table.ops;
        ops.LoadBitmap = [](void* c, CCHINSTANCE instance, const char* name) -> CCHBITMAP {
            return host(c).loadBitmap(instance, name);
        };
        // The name is looked up in m_bitmapNames, which keeps its entries after a delete, so even
        // a second delete of a handle would be logged by name. The answer is 1 only if the bitmap
        // was still there.
        ops.DeleteObject = [](void* c, CCHGDIOBJ object) -> int16_t {
            host(c).note("DeleteObject " + host(c).nameOf(object));
            return host(c).m_bitmaps.erase(object) ? 1 : 0;
        };
        ops.BeginPaint = [](void* c, CCHWND window, CCPaintStruct* paint) -> CCHDC {
            host(c).note("BeginPaint " + std::to_string(window));
            // The context goes both into the paint structure and into the return value; in the log
            // it reads 112.
            paint->hdc = 0x70;
            return 0x70;
        };
        ops.EndPaint = [](void* c, CCHWND window, const CCPaintStruct* paint) {
            // Logs the context found in the structure, which shows that EndPaint got back what
            // BeginPaint had filled in.
            host(c).note("EndPaint " + std::to_string(window) + " dc " +
                         std::to_string(paint->hdc));
        };
        ops.GetClientRect = [](void* c, CCHWND, CCRect* rect) { *rect = host(c).m_client; };
        // Returns 0 for an unknown handle or a buffer too small for a CCBitmap. Otherwise only
        // width and height are filled and the other fields stay zero. The source size in the
        // StretchBlt lines comes from here.
        ops.GetObject = [](void* c, CCHGDIOBJ object, int16_t size, void* out) -> int16_t {
            auto found = host(c).m_bitmaps.find(object);
            if (found == host(c).m_bitmaps.end() || size < int16_t(sizeof(CCBitmap)))
                return 0;
            CCBitmap info{};
            info.width = int16_t(found->second.width());
            info.height = int16_t(found->second.height());
            std::memcpy(out, &info, sizeof info);
            return int16_t(sizeof info);
        };
        ops.CreateCompatibleDC = [](void* c, CCHDC dc) -> CCHDC {
            host(c).note("CreateCompatibleDC " + std::to_string(dc));
            // Reads as 144 in the log.
            return 0x90;
        };
        ops.SelectObject = [](void* c, CCHDC dc, CCHGDIOBJ object) -> CCHGDIOBJ {
            host(c).note("SelectObject " + std::to_string(dc) + " " + host(c).nameOf(object));
            return 0x99;
        };
        ops.StretchBlt = [](void* c, CCHDC dest, int16_t x, int16_t y, int16_t w, int16_t h,
                            CCHDC source, int16_t sx, int16_t sy, int16_t sw, int16_t sh,
                            uint32_t rop) -> int16_t {
            char text[128];
            std::snprintf(text, sizeof text, "StretchBlt %u %d,%d %dx%d <- %u %d,%d %dx%d %08X",
                          dest, x, y, w, h, source, sx, sy, sw, sh, rop);
            host(c).note(text);
            return 1;
        };
        ops.DeleteDC = [](void* c, CCHDC dc) -> int16_t {
            host(c).note("DeleteDC " + std::to_string(dc));
            return 1;
        };
        ops.InvalidateRect = [](void* c, CCHWND window, const CCRect* rect, int16_t erase) {
            host(c).note("InvalidateRect " + std::to_string(window) + (rect ? " rect" : " all") +
                         " erase " + std::to_string(erase));
        };
        ops.UpdateWindow = [](void* c, CCHWND window) {
            // Records the pressed half at the moment of the call, which proves that the library
            // stores the new half before it asks for the repaint.
            host(c).note("UpdateWindow " + std::to_string(window) + " half " +
                         std::to_string(host(c).pressedHalf()));
        };
        ops.SetTimer = [](void* c, CCHWND window, uint16_t id, uint16_t elapse,
                          void* callback) -> uint16_t {
            return host(c).setTimer(window, id, elapse, callback);
        };
        ops.KillTimer = [](void* c, CCHWND window, uint16_t id) -> int16_t {
            return host(c).killTimer(window, id);
        };
        ops.MessageBox = [](void* c, CCHWND owner, const char* text, const char* caption,
                            uint16_t style) -> int16_t {
            // Returns at once, so a reported timer failure can't block the test.
            host(c).note("MessageBox " + std::to_string(owner) + " \"" + text + "\" \"" + caption +
                         "\" " + std::to_string(style));
            return 1;
        };
        ops.UnlockSegment = [](void* c, uint16_t segment) -> uint16_t {
            host(c).note("UnlockSegment " + std::to_string(segment));
            return 0;
        };
    }

    static TestHost& host(void* context) { return *static_cast<TestHost*>(context); }
    const CCHost* table() const { return &m_table; }

    void note(const std::string& line) { m_log.push_back(line); }
    // Hands over the log and leaves it empty, so each expectation covers just the calls since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(m_log, {}); }

    // The private data is four bytes: the Value property in bytes 0 and 1, the pressed half in
    // bytes 2 and 3. A half of 0 means nothing is pressed, 1 the bottom and 2 the top. memcpy
    // avoids reading a byte array through a pointer of another type.
    uint16_t pressedHalf() const {
        uint16_t half = 0;
        std::memcpy(&half, m_data + 2, sizeof half);
        return half;
    }
    void setPressedHalf(uint16_t half) { std::memcpy(m_data + 2, &half, sizeof half); }
    int16_t valueField() const {
        int16_t value = 0;
        std::memcpy(&value, m_data, sizeof value);
        return value;
    }

    std::string nameOf(CCHGDIOBJ object) const {
        // Handles that aren't loaded bitmaps are shown as decimal numbers.
        auto found = m_bitmapNames.find(object);
        return found == m_bitmapNames.end() ? std::to_string(object) : found->second;
    }

    // Runs every timer due up to now + ms, as the message loop would.
    void advance(int ms, const std::function<void(uint16_t id)>& deliver) {
        // Every timer needs an interval above 0, or its due time would never pass the target and
        // the loop wouldn't end.
        const long target = m_now + ms;
        for (;;) {
            // Finds the timer that is due first. On a tie the strict comparison keeps the lower
            // id, because the map is sorted by id.
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (next == m_timers.end() || it->second.due < next->second.due)
                    next = it;
            if (next == m_timers.end() || next->second.due > target)
                break;
            // The clock stops at each due time, so events get the time of their tick and a timer
            // set during delivery counts from there. With a 250 ms timer killed at 250 and
            // replaced by a 100 ms one, the next tick falls at 350.
            m_now = next->second.due;
            // Has to come before deliver, which may end in KillTimer and erase this entry. After
            // the call next may be invalid, so the loop searches afresh.
            next->second.due += next->second.interval;
            deliver(next->first);
        }
        // Time passes even when no timer was due.
        m_now = target;
    }
    long now() const { return m_now; }

    int m_registerAnswer = 1;
    const CCModel* m_model = nullptr;
    CCHINSTANCE m_registeredInstance = 0;
    // When set, the control's private data is handed out as null although the service still
    // answers 1.
    bool m_dataMissing = false;
    CCRect m_client{0, 0, 17, 25};
    // Timer ids for which SetTimer answers 0, and below it those for which KillTimer does.
    std::set<uint16_t> m_failSetTimer;
    std::set<uint16_t> m_failKillTimer;
    int32_t m_defaultResult = 0;
    std::vector<std::pair<long, uint16_t>> m_events; // time, event index
    // Kept apart from the log, so the expected logs needn't list a default call after each
    // message.
    std::vector<uint16_t> m_defaultMessages;
    std::map<uint16_t, QImage> m_bitmaps;
    // A view into the library's own memory, valid only while the library is loaded.
    std::span<const uint8_t> m_resources;

  private:
    struct Timer {
        int interval;
        // An absolute time on the m_now clock, not a remaining wait.
        long due;
    };

    // The number decides which structure args points to, so each case must cast to the type that
    // belongs to its number.
    static int32_t service(void* context, uint16_t number, void* args) {
        TestHost& h = host(context);
        switch (number) {
        case CC_SERVICE_REGISTER_MODEL: {
            auto* a = static_cast<CCRegisterModelArgs*>(args);
            h.note("RegisterModel " + std::to_string(a->instance));
            h.m_model = a->model;
            h.m_registeredInstance = a->instance;
            return h.m_registerAnswer;
        }
        case CC_SERVICE_DEREF_CONTROL: {
            auto* a = static_cast<CCDerefControlArgs*>(args);
            a->privateData = h.m_dataMissing ? nullptr : h.m_data;
            return 1;
        }
        case CC_SERVICE_DEF_CONTROL_PROC: {
            auto* a = static_cast<CCDefControlProcArgs*>(args);
            h.m_defaultMessages.push_back(a->message);
            return h.m_defaultResult;
        }
        case CC_SERVICE_FIRE_EVENT: {
            auto* a = static_cast<CCFireEventArgs*>(args);
            h.note("FireEvent " + std::to_string(a->event) + (a->params ? " params" : ""));
            // Stamped with the test's clock; eventTimes reads the times back from here.
            h.m_events.emplace_back(h.m_now, a->event);
            return 0;
        }
        default:
            // A service this host doesn't know fails the test but still returns, so the rest of
            // the run can be seen.
            ADD_FAILURE() << "unknown service " << number;
            return 0;
        }
    }

    CCHBITMAP loadBitmap(CCHINSTANCE instance, const char* name) {
        // Logged before the lookup, so a failed load leaves a line as well.
        note(std::string("LoadBitmap ") + std::to_string(instance) + " " + name);
        QImage image = qxbar::ccontrol::loadBitmapResource(m_resources, name);
        // An unknown name gives handle 0 and uses up no number.
        if (image.isNull())
            return 0;
        // Handles count up from 0x20, well below the fixed 0x70, 0x90 and 0x99 of the other
        // operations, so a number in the log can't be mistaken for a bitmap in these tests.
        const CCHBITMAP handle = m_nextBitmap++;
        m_bitmaps[handle] = image;
        m_bitmapNames[handle] = name;
        return handle;
    }

    uint16_t setTimer(CCHWND window, uint16_t id, uint16_t elapse, void* callback) {
        // Attempts are logged before the failure check, so refused ones appear too.
        note("SetTimer " + std::to_string(window) + " " + std::to_string(id) + " " +
             std::to_string(elapse) + (callback ? " callback" : ""));
        if (m_failSetTimer.count(id))
            return 0;
        // Setting an id that is already running replaces its timer and starts the wait anew. The
        // window isn't part of the key.
        m_timers[id] = {elapse, m_now + elapse};
        return id;
    }

    int16_t killTimer(CCHWND window, uint16_t id) {
        note("KillTimer " + std::to_string(window) + " " + std::to_string(id));
        // A refused kill leaves the timer running, so it goes on ticking. An id that isn't running
        // also answers 0, but has nothing left to tick.
        if (m_failKillTimer.count(id))
            return 0;
        return m_timers.erase(id) ? 1 : 0;
    }

    CCHost m_table{};
    std::vector<std::string> m_log;
    // Value starts as 0x1234, low byte first, and the half as 0. The value isn't zero so that a
    // message which wrongly cleared it would be noticed.
    uint8_t m_data[4] = {0x34, 0x12, 0, 0};
    std::map<uint16_t, std::string> m_bitmapNames;
    std::map<uint16_t, Timer> m_timers;
    CCHBITMAP m_nextBitmap = 0x20;
    long m_now = 0;
};

// The library, freshly loaded for each test so its library-wide state starts clean.
class SpinnerLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // RTLD_NOW resolves all functions at once, so a missing one fails here and not in the
        // middle of a test.
        m_handle = dlopen(QXBAR_SPINNER_BUILD_DIR "/libspinner.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        m_entry = reinterpret_cast<CCLibEntryProc>(dlsym(m_handle, CC_LIBENTRY_SYMBOL));
        m_init = reinterpret_cast<CCInitProc>(dlsym(m_handle, CC_INIT_SYMBOL));
        m_exit = reinterpret_cast<CCExitProc>(dlsym(m_handle, CC_EXIT_SYMBOL));
        m_proc = reinterpret_cast<CCControlProc>(dlsym(m_handle, "SPINCTLPROC"));
        auto* section = static_cast<const CCResourceSection*>(dlsym(m_handle, CC_RESOURCES_SYMBOL));
        // Must stand before section is used below; a fatal failure here leaves SetUp and the test
        // body doesn't run.
        ASSERT_TRUE(m_entry && m_init && m_exit && m_proc && section);
        // LoadBitmap searches these resources, so they have to be in place before the library's
        // init function runs.
        m_host.m_resources = {section->data, section->size};
    }
    void TearDown() override {
        // The handle is null when dlopen failed, and TearDown runs even then.
        if (m_handle)
            dlclose(m_handle);
    }

    // Binds the library to the host and registers, as the host's loader does.
    void start() {
        // The order matters: init loads bitmaps and registers through the table that entry binds,
        // and answers 0 without it. A failed assertion leaves only this helper, so the calling
        // test would still go on.
        ASSERT_EQ(m_entry(0x0A, m_host.table()), 1);
        ASSERT_EQ(m_init(0x0300, 1), 1);
        send(WM_CREATE, 0, 0);
        // Drops the traces of the start-up, so tests see only what their own messages cause.
        m_host.take();
        m_host.m_defaultMessages.clear();
    }

    int32_t send(uint16_t message, uint16_t wordParam, int32_t longParam) {
        return m_proc(m_control, kWindow, message, wordParam, longParam);
    }
    static int32_t point(int x, int y) {
        // Packs x into the low word and y into the high word: point(4, 20) is 0x00140004. The
        // casts to 16 bits keep a negative x from spilling into y.
        return int32_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
    }
    void press(int y) { send(WM_LBUTTONDOWN, MK_LBUTTON, point(4, y)); }
    // Released near the top whatever half was pressed, so the tests also show that the release
    // doesn't depend on where the pointer is.
    void release() { send(WM_LBUTTONUP, 0, point(4, 1)); }
    void advance(int ms) {
        // A due timer arrives as WM_TIMER with its id as the word parameter.
        m_host.advance(ms, [this](uint16_t id) { send(WM_TIMER, id, 0); });
    }
    std::vector<long> eventTimes(uint16_t event) const {
        std::vector<long> times;
        for (const auto& [time, index] : m_host.m_events)
            if (index == event)
                times.push_back(time);
        return times;
    }

    TestHost m_host;
    void* m_handle = nullptr;
    CCLibEntryProc m_entry = nullptr;
    CCInitProc m_init = nullptr;
    CCExitProc m_exit = nullptr;
    CCControlProc m_proc = nullptr;
    // An opaque value: the host ignores it and hands out its one m_data whatever control is asked
    // for.
    CCHCTL m_control = reinterpret_cast<CCHCTL>(0x1234);
};

using Log = std::vector<std::string>;

TEST_F(SpinnerLibrary, EntryStoresInstanceAndRegistrationLoadsBitmapsInOrder) {
    EXPECT_EQ(m_entry(0x0A, m_host.table()), 1);
    // Entry makes this one call. Bitmaps and registration wait for init.
    EXPECT_EQ(m_host.take(), (Log{"UnlockSegment 65535"}));
    EXPECT_EQ(m_init(0x0300, 1), 1);
    // The instance given to entry as 0x0A comes back as 10 in each line, and the model is
    // registered only after its three bitmaps are loaded.
    EXPECT_EQ(m_host.take(),
              (Log{"LoadBitmap 10 IDBMP_SPIN_NORMAL", "LoadBitmap 10 IDBMP_SPIN_BOTTOM",
                   "LoadBitmap 10 IDBMP_SPIN_TOP", "RegisterModel 10"}));
    EXPECT_EQ(m_host.m_registeredInstance, 10);
    EXPECT_EQ(m_host.m_bitmaps.size(), 3u);
}

TEST_F(SpinnerLibrary, InitReturnsTheHostsAnswer) {
    ASSERT_EQ(m_entry(3, m_host.table()), 1);
    // The value 2 shows that the answer is passed on as it is and not reduced to yes or no.
    for (int answer : {0, 1, 2}) {
        m_host.m_registerAnswer = answer;
        EXPECT_EQ(m_init(0, 0), answer);
    }
}

TEST_F(SpinnerLibrary, AnIncompleteHostIsRefusedAndNothingIsCalled) {
    // The copies keep the context of the real host, so a call through one of them would land in
    // m_host's log, which is checked at the end.
    CCHost shortTable = *m_host.table();
    shortTable.size = sizeof(CCHost) - 8;
    CCHost missingOp = *m_host.table();
    missingOp.ops.StretchBlt = nullptr;
    const CCHost* const tables[] = {nullptr, &shortTable, &missingOp};
    for (const CCHost* table : tables)
        EXPECT_EQ(m_entry(1, table), 0);
    // Unbound, every entry point is harmless.
    EXPECT_EQ(m_init(0, 0), 0);
    EXPECT_EQ(send(WM_LBUTTONDOWN, 1, point(1, 1)), 0);
    EXPECT_EQ(m_exit(1), 1);
    EXPECT_TRUE(m_host.take().empty());
}

TEST_F(SpinnerLibrary, ModelRecordCarriesTheControlsDescription) {
    start();
    const CCModel* m = m_host.m_model;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, 0x0100);
    EXPECT_EQ(m->flags, 0x00000003u);
    // The procedure in the model and the exported symbol must be the same, since the tests send
    // their messages through the export.
    EXPECT_EQ(m->controlProc, m_proc);
    EXPECT_EQ(m->classStyle, 0x0003);
    EXPECT_EQ(m->windowStyle, 0x40000000u);
    // Matches the four bytes of m_data.
    EXPECT_EQ(m->privateDataSize, 4);
    EXPECT_EQ(m->toolboxBitmapId, 8000);
    EXPECT_STREQ(m->defaultControlName, "Spinner");
    EXPECT_STREQ(m->className, "Spinner");
    EXPECT_EQ(m->parentClassName, nullptr);
    EXPECT_EQ(m->defaultProperty, 0);
    EXPECT_EQ(m->defaultEvent, 5);

    // An entry carries either a standard code or a pointer to its own description. Fourteen
    // standard properties fill positions 0 to 13, the control's own Value is at 14, and 15 has
    // neither.
    const uint16_t standardProperties[] = {0xFFFF, 0xFFFE, 0xFFEB, 0xFFFC, 0xFFFA, 0xFFF9, 0xFFF8,
                                           0xFFF7, 0xFFF6, 0xFFF5, 0xFFF4, 0xFFEC, 0xFFE7, 0xFFE6};
    for (size_t i = 0; i < std::size(standardProperties); ++i) {
        EXPECT_EQ(m->properties[i].standard, standardProperties[i]) << "property " << i;
        EXPECT_EQ(m->properties[i].info, nullptr) << "property " << i;
    }
    const CCPropertyInfo* value = m->properties[14].info;
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(m->properties[14].standard, 0);
    EXPECT_STREQ(value->name, "Value");
    EXPECT_EQ(value->flags, 0x00412A02u);
    // Offset 0 is where valueField reads.
    EXPECT_EQ(value->dataOffset, 0);
    EXPECT_EQ(value->infoByte, 0);
    EXPECT_EQ(value->defaultValue, 0);
    EXPECT_EQ(value->enumList, nullptr);
    EXPECT_EQ(value->enumMaximum, 0);
    EXPECT_EQ(m->properties[15].standard, 0);
    EXPECT_EQ(m->properties[15].info, nullptr);

    // Built like the properties: standard events at 0 to 4, SpinDown at 5, SpinUp at 6, and an
    // entry with neither code nor description at 7.
    const uint16_t standardEvents[] = {0xFFFB, 0xFFFA, 0xFFF9, 0xFFF8, 0xFFF7};
    for (size_t i = 0; i < std::size(standardEvents); ++i) {
        EXPECT_EQ(m->events[i].standard, standardEvents[i]) << "event " << i;
        EXPECT_EQ(m->events[i].info, nullptr) << "event " << i;
    }
    const char* const ownEvents[] = {"SpinDown", "SpinUp"};
    for (int i = 0; i < 2; ++i) {
        const CCEventInfo* e = m->events[5 + i].info;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(m->events[5 + i].standard, 0);
        EXPECT_STREQ(e->name, ownEvents[i]);
        EXPECT_EQ(e->paramCount, 0);
        EXPECT_EQ(e->paramWords, 0);
        EXPECT_EQ(e->paramTypes, nullptr);
        EXPECT_EQ(e->paramProfile, nullptr);
        EXPECT_EQ(e->flags, 0u);
    }
    EXPECT_EQ(m->events[7].standard, 0);
    EXPECT_EQ(m->events[7].info, nullptr);
}

TEST_F(SpinnerLibrary, CreateClearsThePressedHalfAndLeavesValueAlone) {
    // Calls entry and init directly because start would send a WM_CREATE of its own before the
    // half could be set.
    ASSERT_EQ(m_entry(1, m_host.table()), 1);
    ASSERT_EQ(m_init(0, 0), 1);
    m_host.setPressedHalf(2);
    send(WM_CREATE, 0, 0);
    EXPECT_EQ(m_host.pressedHalf(), 0);
    EXPECT_EQ(m_host.valueField(), 0x1234);
    EXPECT_EQ(m_host.m_defaultMessages, std::vector<uint16_t>{WM_CREATE});
}

// The y values are meant for the default client height of 25: 3 lies in the top half and 20 in the
// bottom one.
struct HoldCase {
    int y;
    uint16_t half;
    uint16_t event;
};

class SpinnerHold : public SpinnerLibrary, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(SpinnerHold, PressFiresAtOnceThenAt250AndEvery100UntilRelease) {
    start();
    press(GetParam().y);
    EXPECT_EQ(m_host.pressedHalf(), GetParam().half);
    const std::string event = "FireEvent " + std::to_string(GetParam().event);
    // The half is stored and repainted first, then the event fires, and only then is the delay
    // timer set.
    EXPECT_EQ(m_host.take(), (Log{"InvalidateRect 81 all erase 0",
                                  "UpdateWindow 81 half " + std::to_string(GetParam().half), event,
                                  "SetTimer 81 250 250"}));
    // The first tick swaps the 250 ms delay timer for the 100 ms repeat timer and fires the second
    // event.
    advance(250);
    EXPECT_EQ(m_host.take(), (Log{"KillTimer 81 250", "SetTimer 81 100 100", event}));
    // Brings the clock to 470: ticks at 350 and 450 have fired and the next would come at 550.
    advance(220);
    release();
    EXPECT_EQ(m_host.pressedHalf(), 0);
    // Long enough for ten more ticks, so a timer that outlived the release would show up in the
    // event times.
    advance(1000);
    EXPECT_EQ(eventTimes(GetParam().event), (std::vector<long>{0, 250, 350, 450}));
    EXPECT_EQ(m_host.m_events.size(), 4u);
    // The release tries to kill both timers, although the delay timer has been gone since 250.
    EXPECT_EQ(m_host.take(), (Log{event, event, "KillTimer 81 250", "KillTimer 81 100",
                                  "InvalidateRect 81 all erase 0", "UpdateWindow 81 half 0"}));
    // Every handled message still reached the default procedure.
    EXPECT_EQ(m_host.m_defaultMessages,
              (std::vector<uint16_t>{WM_LBUTTONDOWN, WM_TIMER, WM_TIMER, WM_TIMER, WM_LBUTTONUP}));
}

INSTANTIATE_TEST_SUITE_P(Halves, SpinnerHold,
                         ::testing::Values(HoldCase{3, 2, kSpinUp}, HoldCase{20, 1, kSpinDown}));

TEST_F(SpinnerLibrary, MiddleRowBelongsToTheTopHalf) {
    start();
    // A press belongs to the top when y is at most height / 2 in whole numbers. Both 25 and 24
    // give 12, so 12 is top and 13 is bottom. Height 0 gives 0, so only y 0 is top. Read as
    // signed, 0xFFFF would be -1 and count as top; unsigned it is 65535 and lies in the bottom.
    struct Case {
        int16_t height;
        int y;
        uint16_t half;
    } cases[] = {
        {25, 12, 2}, {25, 13, 1}, {25, 0, 2}, {24, 12, 2},     {24, 13, 1},
        {1, 0, 2},   {0, 0, 2},   {0, 1, 1},  {25, 0xFFFF, 1}, // y is unsigned
    };
    for (const Case& c : cases) {
        m_host.m_client = {0, 0, 17, c.height};
        m_host.m_events.clear();
        press(c.y);
        EXPECT_EQ(m_host.pressedHalf(), c.half) << "height " << c.height << " y " << c.y;
        ASSERT_EQ(m_host.m_events.size(), 1u);
        EXPECT_EQ(m_host.m_events[0].second, c.half == 2 ? kSpinUp : kSpinDown);
        // Ends the hold, so the next row starts with no half pressed and no timer running.
        release();
    }
}

TEST_F(SpinnerLibrary, TimerWhileNothingIsPressedFiresNothing) {
    start();
    // Even the id of the repeat timer does nothing while the half is 0; the pressed half decides,
    // not the id.
    send(WM_TIMER, 100, 0);
    send(WM_TIMER, 7, 0);
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_TRUE(m_host.take().empty());
    EXPECT_EQ(m_host.m_defaultMessages, (std::vector<uint16_t>{WM_TIMER, WM_TIMER}));
}

TEST_F(SpinnerLibrary, AnyTimerIdFiresThePressedHalf) {
    start();
    // Set directly, without a press, so no timer is running. Only id 250 leads to the swap of
    // timers; any other id just fires the event.
    m_host.setPressedHalf(1);
    send(WM_TIMER, 7, 0);
    EXPECT_EQ(m_host.take(), (Log{"FireEvent 5"}));
}

TEST_F(SpinnerLibrary, DoubleClickActsAsASecondPress) {
    start();
    press(20);
    release();
    m_host.take();
    // The first press was in the bottom half and this one is in the top, so the new position
    // counts and nothing is carried over.
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, point(4, 2));
    EXPECT_EQ(m_host.pressedHalf(), 2);
    EXPECT_EQ(m_host.take(), (Log{"InvalidateRect 81 all erase 0", "UpdateWindow 81 half 2",
                                  "FireEvent 6", "SetTimer 81 250 250"}));
    advance(250);
    // The clock hasn't moved since the start, hence the 0. The first press fired SpinDown and
    // isn't in this list.
    EXPECT_EQ(eventTimes(kSpinUp), (std::vector<long>{0, 250}));
}

TEST_F(SpinnerLibrary, SpinKeysPressOnceFireOnEveryRepeatAndReleaseOnKeyUp) {
    start();
    struct Case {
        uint16_t key;
        uint16_t half;
        uint16_t event;
    } cases[] = {{VK_UP, 2, kSpinUp},
                 {VK_PRIOR, 2, kSpinUp},
                 {VK_DOWN, 1, kSpinDown},
                 {VK_NEXT, 1, kSpinDown}};
    // In a key message bit 30 tells whether the key was already down. It is clear here and set in
    // the repeat value, which is how the two are told apart.
    const int32_t first = 0x00480001;
    const int32_t repeat = int32_t(0x40480001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string event = "FireEvent " + std::to_string(c.event);
        send(WM_KEYDOWN, c.key, first);
        // No timer is set: while a key is held, the repeated key messages take the place of the
        // auto-repeat.
        EXPECT_EQ(m_host.take(), (Log{"InvalidateRect 81 all erase 0",
                                      "UpdateWindow 81 half " + std::to_string(c.half), event}));
        // A repeat keeps the picture even when something else changed the half meanwhile.
        m_host.setPressedHalf(0);
        // Events still fire with the half at 0, so on a repeat they follow from the key and not
        // from the stored half.
        send(WM_KEYDOWN, c.key, repeat);
        send(WM_KEYDOWN, c.key, repeat);
        EXPECT_EQ(m_host.take(), (Log{event, event}));
        EXPECT_EQ(m_host.pressedHalf(), 0);
        // Puts the half back, so that the key-up has something to clear.
        m_host.setPressedHalf(c.half);
        send(WM_KEYUP, c.key, int32_t(0xC0480001));
        EXPECT_EQ(m_host.pressedHalf(), 0);
        EXPECT_EQ(m_host.take(), (Log{"InvalidateRect 81 all erase 0", "UpdateWindow 81 half 0"}));
    }
    // Each of the four keys sends four messages: one press, two repeats and one key-up.
    EXPECT_EQ(m_host.m_defaultMessages.size(), 4u * 4u);
}

TEST_F(SpinnerLibrary, OtherKeysAndMessagesOnlyReachTheDefaultProcedure) {
    start();
    // An unusual number, so that a match can only come from the default procedure.
    m_host.m_defaultResult = 0x1234567;
    // A half is pressed so that a key-up of an unrelated key, or any other message here, would be
    // caught if it cleared it.
    m_host.setPressedHalf(2);
    const std::pair<uint16_t, uint16_t> messages[] = {
        {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYDOWN, 'A'},
        {WM_KEYDOWN, VK_HOME}, {WM_KEYUP, VK_LEFT},    {WM_KEYUP, VK_SPACE},    {WM_MOUSEMOVE, 1},
        {WM_RBUTTONDOWN, 2},   {WM_SIZE, 0},           {WM_DESTROY, 0},         {0x7FFF, 9}};
    for (const auto& [message, word] : messages)
        EXPECT_EQ(send(message, word, 0x00480001), 0x1234567) << message;
    EXPECT_EQ(m_host.pressedHalf(), 2);
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_TRUE(m_host.take().empty());
    ASSERT_EQ(m_host.m_defaultMessages.size(), std::size(messages));
    for (size_t i = 0; i < std::size(messages); ++i)
        EXPECT_EQ(m_host.m_defaultMessages[i], messages[i].first);
}

TEST_F(SpinnerLibrary, HandledMessagesReturnTheDefaultProceduresResult) {
    start();
    // Negative, so a result that was cut to 16 bits without its sign, or replaced by 0, would be
    // noticed.
    m_host.m_defaultResult = -7;
    EXPECT_EQ(send(WM_LBUTTONDOWN, 1, point(1, 1)), -7);
    EXPECT_EQ(send(WM_TIMER, 250, 0), -7);
    EXPECT_EQ(send(WM_LBUTTONUP, 0, 0), -7);
    EXPECT_EQ(send(WM_KEYDOWN, VK_UP, 1), -7);
    EXPECT_EQ(send(WM_KEYUP, VK_UP, 1), -7);
}

struct FailureCase {
    const char* name;
    // The id of the timer whose creation fails, and below it the one whose kill fails; 0 means
    // none does.
    uint16_t failSet;
    uint16_t failKill;
    Log afterPress; // what happens on the press, after the repaint
    Log atDelay;    // at 250 ms
    // Times of the SpinUp events over the whole 550 ms.
    std::vector<long> events;
};

class SpinnerTimerFailure : public SpinnerLibrary,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpinnerTimerFailure, IsReportedAndTheEventStillFires) {
    const FailureCase& c = GetParam();
    start();
    // Inserted after start and before the press, so the first timer call already meets the
    // failure.
    if (c.failSet)
        m_host.m_failSetTimer.insert(c.failSet);
    if (c.failKill)
        m_host.m_failKillTimer.insert(c.failKill);
    press(2);
    Log log = m_host.take();
    // Drops the two repaint lines, which are the same in each case. The press at y 2 lies in the
    // top half, hence SpinUp throughout.
    log.erase(log.begin(), log.begin() + 2);
    EXPECT_EQ(log, c.afterPress);
    advance(250);
    EXPECT_EQ(m_host.take(), c.atDelay);
    // Takes the clock to 550. An unkilled delay timer ticks again at 500, whereas a working repeat
    // would have fired at 350, 450 and 550.
    advance(300);
    EXPECT_EQ(eventTimes(kSpinUp), c.events);
}

// These three strings are whole log lines as the host writes them: owner 0, text, caption and
// style 0.
const char kNoDelay[] =
    "MessageBox 0 \"Could not create auto-repeat delay timer!\" \"Spinner Control\" 0";
const char kNoKill[] =
    "MessageBox 0 \"Could not kill auto-repeat delay timer!\" \"Spinner Control\" 0";
const char kNoRepeat[] =
    "MessageBox 0 \"Could not create button auto-repeat timer!\" \"Spinner Control\" 0";

// With no delay timer the press fires once and nothing follows. If the delay timer can't be
// killed, the repeat timer isn't set, yet the event fires on each tick. If the repeat timer can't
// be created, the event at 250 is the last. In the log the message comes before the event of the
// same tick.
INSTANTIATE_TEST_SUITE_P(
    Timers, SpinnerTimerFailure,
    ::testing::Values(
        FailureCase{
            "DelayNotCreated", 250, 0, {"FireEvent 6", "SetTimer 81 250 250", kNoDelay}, {}, {0}},
        // The delay timer keeps ticking and each tick tries to kill it again.
        FailureCase{"DelayNotKilled",
                    0,
                    250,
                    {"FireEvent 6", "SetTimer 81 250 250"},
                    {"KillTimer 81 250", kNoKill, "FireEvent 6"},
                    {0, 250, 500}},
        FailureCase{"RepeatNotCreated",
                    100,
                    0,
                    {"FireEvent 6", "SetTimer 81 250 250"},
                    {"KillTimer 81 250", "SetTimer 81 100 100", kNoRepeat, "FireEvent 6"},
                    {0, 250}}),
    [](const auto& test) { return std::string(test.param.name); });

struct PaintCase {
    uint16_t half;
    const char* bitmap;
};

class SpinnerPaint : public SpinnerLibrary, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(SpinnerPaint, SuppliedContextIsPaintedDirectly) {
    start();
    m_host.setPressedHalf(GetParam().half);
    // Twice the bitmap's 13x19, so the stretch shows in the numbers.
    m_host.m_client = {0, 0, 26, 38};
    // The word parameter carries the device context: 0x44 is the 68 in the log. The library then
    // makes neither a BeginPaint nor an EndPaint call.
    EXPECT_EQ(send(WM_PAINT, 0x44, 0), 0);
    EXPECT_EQ(m_host.take(),
              (Log{"CreateCompatibleDC 68", std::string("SelectObject 144 ") + GetParam().bitmap,
                   "StretchBlt 68 0,0 26x38 <- 144 0,0 13x19 00CC0020", "DeleteDC 144"}));
    EXPECT_TRUE(m_host.m_defaultMessages.empty());
}

TEST_P(SpinnerPaint, WithoutContextPaintsBetweenBeginAndEnd) {
    start();
    m_host.setPressedHalf(GetParam().half);
    // A word parameter of 0 makes the library fetch a context itself: 112 is what BeginPaint
    // returned. The memory context is deleted before EndPaint.
    EXPECT_EQ(send(WM_PAINT, 0, 0), 0);
    EXPECT_EQ(m_host.take(), (Log{"BeginPaint 81", "CreateCompatibleDC 112",
                                  std::string("SelectObject 144 ") + GetParam().bitmap,
                                  "StretchBlt 112 0,0 17x25 <- 144 0,0 13x19 00CC0020",
                                  "DeleteDC 144", "EndPaint 81 dc 112"}));
    EXPECT_TRUE(m_host.m_defaultMessages.empty());
}

// A half of 9 is neither 1 nor 2 and gets the normal picture, just like 0.
INSTANTIATE_TEST_SUITE_P(Halves, SpinnerPaint,
                         ::testing::Values(PaintCase{0, SPIN_NAME_NORMAL},
                                           PaintCase{1, SPIN_NAME_BOTTOM},
                                           PaintCase{2, SPIN_NAME_TOP},
                                           PaintCase{9, SPIN_NAME_NORMAL}));

TEST_F(SpinnerLibrary, ZeroSizedClientAreaStretchesToNothing) {
    start();
    m_host.m_client = {0, 0, 0, 0};
    send(WM_PAINT, 0x44, 0);
    const Log log = m_host.take();
    // An empty area isn't skipped: all four drawing calls are still made. The check also guards
    // the index below.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "StretchBlt 68 0,0 0x0 <- 144 0,0 13x19 00CC0020");
}

TEST_F(SpinnerLibrary, MissingPrivateDataChangesAndFiresNothing) {
    start();
    // Set after start, so registration and creation worked and only the later messages find no
    // data.
    m_host.m_dataMissing = true;
    m_host.m_defaultResult = 3;
    const std::pair<uint16_t, uint16_t> messages[] = {
        {WM_CREATE, 0},      {WM_LBUTTONDOWN, 1}, {WM_LBUTTONDBLCLK, 1}, {WM_TIMER, 100},
        {WM_KEYDOWN, VK_UP}, {WM_KEYUP, VK_UP},   {WM_LBUTTONUP, 0}};
    for (const auto& [message, word] : messages)
        EXPECT_EQ(send(message, word, point(2, 20)), 3) << message;
    // No data means no half to store and nothing to fire, but each message still reaches the
    // default procedure and returns its answer.
    EXPECT_TRUE(m_host.m_events.empty());
    EXPECT_EQ(m_host.m_defaultMessages.size(), std::size(messages));
    // Painting falls back to the normal picture.
    m_host.take();
    EXPECT_EQ(send(WM_PAINT, 0x44, 0), 0);
    // The second line is the selection; CreateCompatibleDC comes before it.
    EXPECT_EQ(m_host.take()[1], "SelectObject 144 " SPIN_NAME_NORMAL);
}

TEST_F(SpinnerLibrary, ExitDeletesTheBitmapsInOrderAndReturnsItsArgument) {
    start();
    EXPECT_EQ(m_exit(CC_WEP_FREE_DLL), CC_WEP_FREE_DLL);
    // The handles are deleted in the order in which init loaded them.
    EXPECT_EQ(m_host.take(),
              (Log{"DeleteObject " SPIN_NAME_NORMAL, "DeleteObject " SPIN_NAME_BOTTOM,
                   "DeleteObject " SPIN_NAME_TOP}));
    EXPECT_TRUE(m_host.m_bitmaps.empty());
    // Exit returns whatever it is given, negative values included, even when it is called again
    // after the bitmaps are gone.
    for (int16_t reason : {int16_t(1), int16_t(-5)})
        EXPECT_EQ(m_exit(reason), reason);
}

} // namespace
