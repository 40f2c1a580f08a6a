// The custom-control host's loader: finding, opening and registering control libraries.
#include "platform/controls/ccontrol_host_state.h"

#include "platform/controls/ccontrol_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <vector>

namespace qxbar {

namespace {

// Which library provides which control class: the program's list of custom controls.
struct ControlLibraryName {
    const char* className;
    const char* fileName;
};
constexpr ControlLibraryName kControlLibraries[] = {{"Spinner", "libspinner.so"}};

} // namespace

// Libraries are opened on first demand: models already registered are searched first, and only
// then does the table name a file to load. The result points into the library and is good until
// unloadAll.
const CCModel* CustomControlHost::loadClass(const QString& className) {
    for (const auto& library : m_libraries)
        for (const CCModel* model : library->models)
            if (className.compare(QLatin1String(model->className), Qt::CaseInsensitive) == 0)
                return model;
    for (const ControlLibraryName& entry : kControlLibraries) {
        if (className.compare(QLatin1String(entry.className), Qt::CaseInsensitive) != 0)
            continue;
        // Opening the file is not enough: the class must be among the models it has just
        // registered, or the search goes on and may end in null.
        if (Library* library = loadLibrary(entry.fileName))
            for (const CCModel* model : library->models)
                if (className.compare(QLatin1String(model->className), Qt::CaseInsensitive) == 0)
                    return model;
    }
    return nullptr;
}

// Searches open libraries only and loads nothing, so the path is empty until loadClass has brought
// the class in.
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
    // A file that is absent, does not open or lacks an entry point sends the search on to the next
    // directory; one that fails to register ends it.
    for (const QString& directory : ccontrol::searchDirectories()) {
        const QString path = QDir(directory).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call.
        // RTLD_LOCAL keeps each library's symbols to itself, since they all export the same entry
        // names.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning("custom control %s: %s", qPrintable(path), dlerror());
            continue;
        }
        auto entry = reinterpret_cast<CCLibEntryProc>(dlsym(handle, CC_LIBENTRY_SYMBOL));
        auto init = reinterpret_cast<CCInitProc>(dlsym(handle, CC_INIT_SYMBOL));
        auto exit = reinterpret_cast<CCExitProc>(dlsym(handle, CC_EXIT_SYMBOL));
        // The resource section is optional: without it the library still loads, but opLoadBitmap
        // finds nothing in it.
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
        // Taken before the move empties the unique_ptr. The record itself stays put when
        // m_libraries grows, so the pointer remains good.
        Library* loaded = library.get();
        m_libraries.push_back(std::move(library));
        // The models register from inside VBINITCC, so the library must be listed first.
        if (!entry(loaded->instance, &m_table) || !init(CC_HOST_VERSION, 1) ||
            loaded->models.empty()) {
            qWarning("custom control %s: registration failed", qPrintable(path));
            // The exit procedure is code inside the library, so it has to run before dlclose
            // unmaps it. Any models registered so far go with the record, which is still the last
            // in the list.
            exit(CC_WEP_FREE_DLL);
            dlclose(handle);
            m_libraries.pop_back();
            break;
        }
        // Qt runs the routine when the application object is destroyed. One registration serves
        // all libraries.
        if (!m_postRoutineAdded) {
            qAddPostRoutine(&ccontrol::unloadLibraries);
            m_postRoutineAdded = true;
        }
        return loaded;
    }
    // Remembers the name so that later requests for the class do not search the directories and
    // repeat the warnings.
    m_failedLibraries.insert(name, true);
    return nullptr;
}

void CustomControlHost::unloadAll() {
    // The models live in memory that is about to be unmapped. Controls may outlast their library,
    // and fireEvent and defaultControlProc check for the null left here.
    for (CCControl* control : std::as_const(m_controls))
        control->model = nullptr;
    // Timers go before the libraries, so that no tick can reach a control procedure that is
    // already unmapped.
    m_timers.clear();
    while (!m_libraries.empty()) {
        // The last library loaded goes first. Its record leaves the list before its exit procedure
        // runs, so a call back from there no longer finds the instance.
        std::unique_ptr<Library> library = std::move(m_libraries.back());
        m_libraries.pop_back();
        library->exit(CC_WEP_FREE_DLL);
        dlclose(library->handle);
    }
    m_failedLibraries.clear();
}

} // namespace qxbar
