/*
 * Turns a camera mode into its qualified text name.
 */
#include "zorp_camera_mode_enum.h"

namespace vesk {

QString toString(ZorpCameraModeEnum mode)
{
    if (mode == ZorpCameraModeEnum::photo)
        return QStringLiteral("ZorpCameraModeEnum.photo");
    // Any mode other than photo gives the video name.
    return QStringLiteral("ZorpCameraModeEnum.video");
}

} // namespace vesk
