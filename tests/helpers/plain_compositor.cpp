// A Wayland server that offers wl_shm and nothing more (no layer shell, no shell at all), as a
// compositor without the layer shell looks to a client that asks for its globals; with
// "mute-activation" also wl_compositor and an xdg_activation_v1 that never answers a token.
//   plain_compositor SOCKET-NAME [mute-activation]
//   (in $XDG_RUNTIME_DIR; prints "ready"; runs until killed)
#include <cstdio>
#include <cstring>
#include <wayland-server.h>
#include <xdg-activation-v1-client-protocol.h>

namespace {

// Every request but destroy (and the making of a token) is taken and left unanswered.
int takeAndIgnore(const void*, void* target, uint32_t, const wl_message* message, wl_argument*) {
    if (std::strcmp(message->name, "destroy") == 0)
        wl_resource_destroy(static_cast<wl_resource*>(target));
    return 0;
}

int activationRequest(const void* implementation, void* target, uint32_t opcode,
                      const wl_message* message, wl_argument* args) {
    auto* resource = static_cast<wl_resource*>(target);
    if (std::strcmp(message->name, "get_activation_token") != 0)
        return takeAndIgnore(implementation, target, opcode, message, args);
    wl_resource* token = wl_resource_create(wl_resource_get_client(resource),
                                            &xdg_activation_token_v1_interface, 1, args[0].n);
    if (token)
        wl_resource_set_dispatcher(token, takeAndIgnore, nullptr, nullptr, nullptr);
    return 0;
}

void bindActivation(wl_client* client, void*, uint32_t, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &xdg_activation_v1_interface, 1, id);
    if (r)
        wl_resource_set_dispatcher(r, activationRequest, nullptr, nullptr, nullptr);
}

// The client only binds it; no surface is made in the tests that ask for it.
void bindCompositor(wl_client* client, void*, uint32_t, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_compositor_interface, 1, id);
    if (r)
        wl_resource_set_dispatcher(r, takeAndIgnore, nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "mute-activation") != 0)) {
        std::fprintf(stderr, "usage: plain_compositor SOCKET-NAME [mute-activation]\n");
        return 64;
    }
    wl_display* display = wl_display_create();
    if (!display || wl_display_add_socket(display, argv[1]) != 0) {
        std::fprintf(stderr, "plain_compositor: cannot listen at %s\n", argv[1]);
        return 2;
    }
    wl_display_init_shm(display);
    if (argc == 3) {
        wl_global_create(display, &wl_compositor_interface, 1, nullptr, bindCompositor);
        wl_global_create(display, &xdg_activation_v1_interface, 1, nullptr, bindActivation);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
