#pragma once

#include <QList>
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

    // The workspace with that id, else the first one, else the personal space's placeholder.
    static WorkspaceEntity pick(const QList<WorkspaceEntity> &workspaces, const QString &id)
    {
        for (const WorkspaceEntity &workspace : workspaces) {
            if (workspace.id == id)
                return workspace;
        }
        if (!workspaces.isEmpty())
            return workspaces.first();
        return {QStringLiteral("default"),
                QStringLiteral("Workspace"),
                QStringLiteral("🏠"),
                false,
                true,
                std::nullopt,
                std::nullopt};
    }

    bool operator==(const WorkspaceEntity &) const = default;
};

} // namespace vesk
