#pragma once

#include <QString>

namespace vesk {

// The running version of the client. Set once on the main window's start path; secondary windows
// never set it, and it is empty until then.
class AppConstants
{
public:
    static const QString &runningVersion();
    // Takes the version compiled into this package (the project version of the build).
    static void loadPackageInfo();

private:
    static QString _runningVersion;
};

} // namespace vesk
