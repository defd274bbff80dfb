#pragma once

#include "cubit.h"

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace vesk {

// Long-lived services and state holders, each created on its first read, exactly once; its creation
// may read earlier ones (reading ChatCubit creates CallCubit first). Teardown goes in reverse creation
// order: holders are closed, then everything is destroyed. AppScope is the main window's.
//
// A holder is added as one typed accessor that names how it is made. Dependencies are read one
// statement at a time (argument evaluation order is unspecified), so creation order is fixed:
//     ChatCubit &chatCubit()
//     {
//         return provide<ChatCubit>([this] {
//             AuthRepositoryImpl &auth = authRepository();
//             CallCubit &call = callCubit();
//             return std::make_unique<ChatCubit>(auth, call, serverClient());
//         });
//     }
class ProviderScope
{
public:
    ProviderScope() = default;
    ~ProviderScope() { teardown(); }
    ProviderScope(const ProviderScope &) = delete;
    ProviderScope &operator=(const ProviderScope &) = delete;

    // The instance of T, made by `make` (returning std::unique_ptr<T>) when this is its first read.
    template<typename T, typename Make> T &provide(Make &&make)
    {
        const std::type_index type(typeid(T));
        for (const Entry &entry : _entries) {
            if (entry.type == type)
                return *static_cast<T *>(entry.object.get());
        }
        // Reads during teardown would bring back what was just destroyed; a creation that reads its
        // own type again would recurse forever. Both are wiring mistakes.
        if (_tearingDown)
            qFatal("ProviderScope: %s read during teardown", typeid(T).name());
        for (const std::type_index &pending : _creating) {
            if (pending == type)
                qFatal("ProviderScope: %s depends on itself", typeid(T).name());
        }
        _creating.push_back(type);
        std::unique_ptr<T> made = std::forward<Make>(make)();
        _creating.pop_back();
        T *object = made.get();
        _entries.push_back(Entry {type, std::shared_ptr<void>(std::move(made)), closerFor(object)});
        return *object;
    }

    // Whether T has been created yet.
    template<typename T> bool has() const
    {
        for (const Entry &entry : _entries) {
            if (entry.type == std::type_index(typeid(T)))
                return true;
        }
        return false;
    }

    // Closes the holders, then destroys everything, newest first. The scope is empty afterwards.
    void teardown()
    {
        _tearingDown = true;
        while (!_entries.empty()) {
            Entry last = std::move(_entries.back());
            _entries.pop_back();
            if (last.close)
                last.close();
            last.object.reset();
        }
        _tearingDown = false;
    }

private:
    struct Entry
    {
        std::type_index type;
        std::shared_ptr<void> object;
        std::function<void()> close;
    };

    template<typename T> static std::function<void()> closerFor(T *object)
    {
        if constexpr (std::is_base_of_v<CubitBase, T>)
            return [object] { object->close(); };
        else
            return {};
    }

    std::vector<Entry> _entries;
    std::vector<std::type_index> _creating;
    bool _tearingDown = false;
};

} // namespace vesk
