// GIO opened on first use: the program links neither GIO nor GObject, so neither loads at start.
// GIO's headers name a member "signals", which Qt defines as a keyword: include this first.
#pragma once

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>

#include <QString>

#include <memory>

namespace qxbar {

// The GIO and GObject functions the platform layer calls, named without their "g_".
// GLib's own functions (g_free, g_error_*, g_key_file_*) are linked as usual: Qt loads GLib.
struct GioLibrary {
    decltype(&g_app_info_get_commandline) app_info_get_commandline;
    decltype(&g_app_info_get_default_for_type) app_info_get_default_for_type;
    decltype(&g_app_info_get_name) app_info_get_name;
    decltype(&g_app_info_should_show) app_info_should_show;
    decltype(&g_desktop_app_info_get_boolean) desktop_app_info_get_boolean;
    decltype(&g_desktop_app_info_get_categories) desktop_app_info_get_categories;
    decltype(&g_desktop_app_info_get_filename) desktop_app_info_get_filename;
    decltype(&g_desktop_app_info_get_string) desktop_app_info_get_string;
    decltype(&g_desktop_app_info_get_type) desktop_app_info_get_type;
    decltype(&g_desktop_app_info_new_from_filename) desktop_app_info_new_from_filename;
    decltype(&g_desktop_app_info_new_from_keyfile) desktop_app_info_new_from_keyfile;
    decltype(&g_file_info_get_content_type) file_info_get_content_type;
    decltype(&g_file_new_for_path) file_new_for_path;
    decltype(&g_file_query_info) file_query_info;
    decltype(&g_io_error_quark) io_error_quark;
    decltype(&g_unix_is_mount_path_system_internal) unix_is_mount_path_system_internal;
    decltype(&g_unix_is_system_device_path) unix_is_system_device_path;
    decltype(&g_unix_is_system_fs_type) unix_is_system_fs_type;
    decltype(&g_object_unref) object_unref;
    decltype(&g_type_check_instance_is_a) type_check_instance_is_a;
};

// Opens the library fileName (GObject comes with GIO) and resolves every function; null
// when it cannot be opened or lacks one of them. The library stays open for the program's life.
std::unique_ptr<const GioLibrary> OpenGioLibrary(const char* fileName);

// The table of libgio-2.0.so.0, opened on the first call and kept; null without GIO, and
// then every caller answers as GIO does when it finds nothing.
const GioLibrary* Gio();

// Makes Gio() answer library (null: as if GIO could not be opened) from now on; for tests.
void UseGioLibraryForTest(const GioLibrary* library);

// Drops a GObject reference through the table (which exists wherever such an object does).
struct GObjectUnref {
    void operator()(void* object) const { Gio()->object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A GIO string as text; TakeGString also frees it.
QString FromGString(const char* text);
QString TakeGString(char* text);

} // namespace qxbar
