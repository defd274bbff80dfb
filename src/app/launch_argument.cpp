/*
 * Reads a launch argument as JSON and sorts it. An empty argument keeps the default form, JSON
 * that is not an object becomes notObject, and an object keeps its contents and its "kind" string.
 * isSecondaryKind is true only for the object form with one of three kinds.
 */
#include "launch_argument.h"

#include <QJsonDocument>

namespace vesk {

bool LaunchArgument::isSecondaryKind() const
{
    return form == Form::object
        && (kind == QLatin1String("call_control") || kind == QLatin1String("remote_screen")
            || kind == QLatin1String("presenter_overlay"));
}

LaunchArgument LaunchArgument::parse(const QString &argument)
{
    LaunchArgument parsed;
    if (argument.isEmpty())
        return parsed;
    // Invalid JSON or an array such as "[1]" is not an object, so it becomes notObject.
    const QJsonDocument document = QJsonDocument::fromJson(argument.toUtf8());
    if (!document.isObject()) {
        parsed.form = Form::notObject;
        return parsed;
    }
    parsed.form = Form::object;
    parsed.object = document.object();
    // A missing or non-string "kind" gives an empty string, which no kind check matches.
    parsed.kind = parsed.object.value(QLatin1String("kind")).toString();
    return parsed;
}

} // namespace vesk
