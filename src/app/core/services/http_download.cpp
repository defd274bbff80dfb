/*
 * Cancels once; repeated calls neither emit again nor change state.
 */
#include "http_download.h"

namespace vesk {

void HttpCancelToken::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    Q_EMIT cancelRequested();
}

} // namespace vesk
