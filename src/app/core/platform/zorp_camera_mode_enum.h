#pragma once

#include <QString>

namespace vesk {

// The kind of capture asked of the camera facade.
enum class ZorpCameraModeEnum { photo, video };

// "ZorpCameraModeEnum.photo" or "ZorpCameraModeEnum.video".
QString toString(ZorpCameraModeEnum mode);

} // namespace vesk
