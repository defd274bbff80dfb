#pragma once

#include <QString>
#include <optional>

namespace vesk {

// One workspace of the rail. It has no JSON form.
struct WorkspaceEntity
{
    QString id;
    QString name;
    QString emoji;
    bool isActive = false;
    bool isPersonal = false;
    std::optional<QString> corporationId;
    std::optional<QString> role;

    WorkspaceEntity copyWith(std::optional<bool> active) const
    {
        WorkspaceEntity copy = *this;
        copy.isActive = active.value_or(isActive);
        return copy;
    }

    bool operator==(const WorkspaceEntity &) const = default;
};

} // namespace vesk
