// Drags files onto an X window the way a file manager does, over XDND, and drops them there.
//   xdnd_drop WINDOW X Y URI...   WINDOW: the target's window id (decimal or 0x hex);
//                                 X, Y: the drop point on the root window; URI: file:// names.
// Offers text/uri-list, answers the target's request for it, and waits for the end of the drop.
// Exit status: 0 the target took the drop and said it finished, 1 it refused the drop,
// 2 no display, bad arguments, or no answer within five seconds.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays the source side of a single XDND drag. It connects, creates a window to stand as the
// source, takes the drag selection, and sends enter and position at once. From then on an event
// loop reacts to the target: a status message leads to the drop or the leave, selection requests
// are answered with the URI list, and a finished message decides the exit status. The helpers all
// use this one connection, so it must be open before any of them is called.
xcb_connection_t* c = nullptr;

// Blocks for one round trip. The 0 lets the server create a name it does not know yet, so NONE
// comes back only when there was no reply.
xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void sendMessage(xcb_window_t to, xcb_atom_t type, std::vector<uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = type;
    // The message has five 32-bit words. Padding turns {source} into {source, 0, 0, 0, 0}, so the
    // loop below can read five entries from a shorter list.
    data.resize(5, 0);
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[std::size_t(i)];
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The next event within the time left, or null when the time is up.
xcb_generic_event_t* nextEvent(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The queue is looked at before the clock, so an event that is already here is returned
        // even after the deadline.
        if (xcb_generic_event_t* e = xcb_poll_for_event(c))
            return e;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        // The result is not needed: readable, timed out or interrupted, the loop checks the queue
        // and the clock again.
        poll(&fd, 1, int(left.count()));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y URI...\n");
        return 2;
    }
    const auto target = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; ++i)
        uris += std::string(argv[i]) + "\r\n";
    c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t enter = atom("XdndEnter"), position = atom("XdndPosition"),
                     status = atom("XdndStatus"), drop = atom("XdndDrop"),
                     leave = atom("XdndLeave"), finished = atom("XdndFinished"),
                     selection = atom("XdndSelection"), copy = atom("XdndActionCopy"),
                     uriList = atom("text/uri-list"), targets = atom("TARGETS");
    // Ownership comes before the first message, since the target may ask for the data as soon as
    // it hears of the drag.
    xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
    // The protocol version sits in the top byte: 5 << 24 is 0x05000000. Bit 0 stays clear, as the
    // types offered fit in the message itself.
    sendMessage(target, enter, {source, 5u << 24, uriList});
    // The point is packed into one word, x in the upper half: 300, 200 becomes 0x012C00C8.
    sendMessage(target, position,
                {source, 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, copy});

    // One deadline covers the whole exchange; events that arrive do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool dropped = false;
    while (xcb_generic_event_t* e = nextEvent(deadline)) {
        // The server sets the top bit on events made by xcb_send_event, as XDND messages are;
        // without the mask they would match no type.
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == status && !dropped) {
                if (!(m->data.data32[1] & 1)) {
                    sendMessage(target, leave, {source});
                    std::fprintf(stderr, "xdnd_drop: the window refused the drop\n");
                    std::free(e);
                    return 1;
                }
                dropped = true;
                sendMessage(target, drop, {source, 0, XCB_CURRENT_TIME});
            } else if (m->type == finished) {
                const bool accepted = m->data.data32[1] & 1;
                std::free(e);
                return accepted ? 0 : 1;
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            xcb_selection_notify_event_t reply{};
            reply.response_type = XCB_SELECTION_NOTIFY;
            reply.time = r->time;
            reply.requestor = r->requestor;
            reply.selection = r->selection;
            reply.target = r->target;
            // Old requestors may name no property; by convention the target atom then serves as
            // its name.
            reply.property = r->property ? r->property : r->target;
            if (r->target == uriList) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, reply.property, uriList,
                                    8, uint32_t(uris.size()), uris.data());
            } else if (r->target == targets) {
                const xcb_atom_t offered[] = {targets, uriList};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, reply.property,
                                    XCB_ATOM_ATOM, 32, 2, offered);
            } else {
                reply.property = xcb_atom_t(XCB_ATOM_NONE);
            }
            // Sent after the property is written, because the requestor reads it as soon as this
            // arrives.
            xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&reply));
            xcb_flush(c);
        }
        std::free(e);
    }
    std::fprintf(stderr, "xdnd_drop: no answer from window 0x%x\n", target);
    return 2;
}
