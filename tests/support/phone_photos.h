#pragma once

namespace vesk::testsupport {

// Rows "bytes" (QByteArray) and "atLeast" (qsizetype) of a data function: photos as phones take them,
// 1.9 MB, 5 MB and 12 MB, all but the first too heavy for the image cache to keep encoded. Noise, so
// that they stay that heavy.
void addPhonePhotoRows();

} // namespace vesk::testsupport
