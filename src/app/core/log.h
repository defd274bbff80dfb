#pragma once

#include <QString>

namespace vesk {

// Writes one diagnostic line ">>> [ClassName] text"; the diagnostic log sink takes it from there.
void logLine(const char *className, const QString &text);

} // namespace vesk
