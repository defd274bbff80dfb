/*
 * Loads the four FFmpeg shared libraries on first use and fills an FfmpegLibrary with a pointer
 * for every function in the header's list. load opens the libraries in a fixed order and gives up
 * at the first that will not open, then looks up each function in the library its list entry
 * names, logging every missing one before it fails. get runs load once, keeps the outcome in a
 * function-local static and hands every caller the same table, or null.
 */
#include "ffmpeg_library.h"

#include "core/log.h"

#include <QString>
#include <dlfcn.h>
#include <optional>

namespace vesk {

namespace {

// Two levels, so the version macro is expanded to its value before # turns it into text; one level
// would stringify the macro's own name.
#define VESK_STRINGIFY_(x) #x
#define VESK_STRINGIFY(x) VESK_STRINGIFY_(x)

// Sonames of the versions the app was built against: a build against other headers asks for them.
constexpr const char *kAvutil = "libavutil.so." VESK_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char *kAvcodec = "libavcodec.so." VESK_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char *kAvformat = "libavformat.so." VESK_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char *kSwresample = "libswresample.so." VESK_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);

// The dlopen handles, filled in order; when one fails, those after it stay null and are never
// used.
struct Handles
{
    void *avutil = nullptr;
    void *avcodec = nullptr;
    void *avformat = nullptr;
    void *swresample = nullptr;
};

std::optional<FfmpegLibrary> load()
{
    Handles handles;
    for (auto [handle, soname] :
         {std::pair {&handles.avutil, kAvutil}, std::pair {&handles.avcodec, kAvcodec},
          std::pair {&handles.avformat, kAvformat}, std::pair {&handles.swresample, kSwresample}}) {
        // Never closed: the functions stay in use for the life of the process.
        *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        // A library opened before the failing one stays loaded, as nothing calls dlclose.
        if (!*handle) {
            logLine("FfmpegLibrary",
                    QStringLiteral("cannot load %1: %2")
                        .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror())));
            return std::nullopt;
        }
    }
    FfmpegLibrary library;
    // Cleared by any missing function, but the lookups go on, so one run logs every missing name,
    // not just the first.
    bool complete = true;
// Casts each dlsym result to the pointer type of FFmpeg's own declaration, looked up in the handle
// of the library the list entry names.
#define VESK_FFMPEG_RESOLVE(lib, name)                                                                       \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handles.lib, #name));                           \
    if (!library.name) {                                                                                     \
        logLine("FfmpegLibrary", QStringLiteral("missing function " #name));                                 \
        complete = false;                                                                                    \
    }
    VESK_FFMPEG_FUNCTIONS(VESK_FFMPEG_RESOLVE)
#undef VESK_FFMPEG_RESOLVE
    if (!complete)
        return std::nullopt;
    return library;
}

} // namespace

const FfmpegLibrary *FfmpegLibrary::get()
{
    // Initialised once, on the first call; a failed load is remembered too, so later calls return
    // null without trying again.
    static const std::optional<FfmpegLibrary> library = load();
    // Points into the static, so the table stays valid for the rest of the process.
    return library ? &*library : nullptr;
}

} // namespace vesk
