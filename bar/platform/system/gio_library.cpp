// GIO opened on first use, its functions resolved into one table.
#include "platform/system/gio_library.h"

#include <atomic>
#include <dlfcn.h>
#include <type_traits>

namespace qxbar {

namespace {

// Loads GIO with dlopen and hands out its functions through a table that is either complete or
// absent. Gio() opens the library on its first call without a replacement and returns the same
// table from then on; a test may put another pointer, null included, in its place. Two atomics
// carry that replacement: the pointer is stored before the flag is raised, so a reader that sees
// the flag also sees the pointer. The string helpers work on GLib text and need no table.
std::atomic<bool> s_replaced{false};
std::atomic<const GioLibrary*> s_replacement{nullptr};

} // namespace

std::unique_ptr<const GioLibrary> OpenGioLibrary(const char* fileName) {
    // RTLD_NOW resolves undefined symbols here, so a broken dependency shows as a null handle and
    // not in a later call.
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto table = std::make_unique<GioLibrary>();
    bool ok = true;
    // A missing symbol clears ok for good; the remaining lookups still run, but the table is then
    // dropped whole.
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(library, name));
        ok = ok && slot;
    };
    bind(table->app_info_get_commandline, "g_app_info_get_commandline");
    bind(table->app_info_get_default_for_type, "g_app_info_get_default_for_type");
    bind(table->app_info_get_name, "g_app_info_get_name");
    bind(table->app_info_should_show, "g_app_info_should_show");
    bind(table->desktop_app_info_get_boolean, "g_desktop_app_info_get_boolean");
    bind(table->desktop_app_info_get_categories, "g_desktop_app_info_get_categories");
    bind(table->desktop_app_info_get_filename, "g_desktop_app_info_get_filename");
    bind(table->desktop_app_info_get_string, "g_desktop_app_info_get_string");
    bind(table->desktop_app_info_get_type, "g_desktop_app_info_get_type");
    bind(table->desktop_app_info_new_from_filename, "g_desktop_app_info_new_from_filename");
    bind(table->desktop_app_info_new_from_keyfile, "g_desktop_app_info_new_from_keyfile");
    bind(table->file_info_get_content_type, "g_file_info_get_content_type");
    bind(table->file_new_for_path, "g_file_new_for_path");
    bind(table->file_query_info, "g_file_query_info");
    bind(table->io_error_quark, "g_io_error_quark");
    bind(table->unix_is_mount_path_system_internal, "g_unix_is_mount_path_system_internal");
    bind(table->unix_is_system_device_path, "g_unix_is_system_device_path");
    bind(table->unix_is_system_fs_type, "g_unix_is_system_fs_type");
    // dlsym looks through the library's own dependencies, GObject among them.
    bind(table->object_unref, "g_object_unref");
    bind(table->type_check_instance_is_a, "g_type_check_instance_is_a");
    if (ok)
        return table;
    ::dlclose(library);
    return nullptr;
}

const GioLibrary* Gio() {
    // The flag is separate from the pointer because a null replacement is an answer too.
    if (s_replaced.load(std::memory_order_acquire))
        return s_replacement.load(std::memory_order_acquire);
    // Opened once and never closed: GIO keeps types and threads that outlive any caller.
    static const std::unique_ptr<const GioLibrary> loaded = OpenGioLibrary("libgio-2.0.so.0");
    // A failed opening is kept as well: no later call tries again.
    return loaded.get();
}

void UseGioLibraryForTest(const GioLibrary* library) {
    s_replacement.store(library, std::memory_order_release);
    s_replaced.store(true, std::memory_order_release);
}

QString FromGString(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

QString TakeGString(char* text) {
    QString result = FromGString(text);
    // The text is copied before it is freed; g_free accepts null.
    g_free(text);
    return result;
}

} // namespace qxbar
