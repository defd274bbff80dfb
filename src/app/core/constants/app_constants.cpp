/*
 * Copies the version compiled into the build into a static, so readers of the running version need
 * not reach the build settings.
 */
#include "app_constants.h"

#include "core/build_settings.h"

namespace vesk {

QString AppConstants::_runningVersion;

const QString &AppConstants::runningVersion()
{
    return _runningVersion;
}

void AppConstants::loadPackageInfo()
{
    _runningVersion = BuildSettings::version();
}

} // namespace vesk
