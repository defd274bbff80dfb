#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace vesk {

// Ids of the form "<prefix>-<epoch ms>" for things the client names itself (channels, workspaces,
// vault items). Two ids in one millisecond would name two things alike, so each is past the last.
class MillisecondIds
{
public:
    explicit MillisecondIds(std::function<qint64()> clock);

    qint64 now() const { return _clock(); }
    qint64 nextMillis();
    QString next(const QString &prefix);

private:
    std::function<qint64()> _clock;
    qint64 _last = 0;
};

} // namespace vesk
