#pragma once

#include <QJsonObject>
#include <QString>

namespace vesk {

// What a window's JSON launch argument asks for. An empty argument or one that is not a JSON object
// starts the main application; an object names its window by "kind".
struct LaunchArgument
{
    enum class Form { empty, notObject, object };

    Form form = Form::empty;
    QString kind;
    QJsonObject object;

    // One of the secondary windows (call control, remote screen, presenter overlay).
    bool isSecondaryKind() const;

    static LaunchArgument parse(const QString &argument);
};

} // namespace vesk
