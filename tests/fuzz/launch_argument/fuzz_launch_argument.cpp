// libFuzzer target over a window's launch argument: any text reads as one of the three forms, and only
// an object names a secondary window.

#include "launch_argument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const vesk::LaunchArgument launch = vesk::LaunchArgument::parse(text);
    if (launch.isSecondaryKind() && launch.form != vesk::LaunchArgument::Form::object)
        std::abort();
    if (text.isEmpty() != (launch.form == vesk::LaunchArgument::Form::empty))
        std::abort();
    return 0;
}
