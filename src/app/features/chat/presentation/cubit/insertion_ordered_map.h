#pragma once

#include <QHash>
#include <QList>

namespace vesk {

// A map that walks its entries in the order their keys were first inserted. Copies share their data
// until one is changed (Qt's implicit sharing), so a state can copy it cheaply. Two maps are equal when
// they hold the same key-value pairs, whatever the order.
template<typename Key, typename Value> class InsertionOrderedMap
{
public:
    bool contains(const Key &key) const { return _values.contains(key); }
    Value value(const Key &key, const Value &fallback = Value()) const
    {
        return _values.value(key, fallback);
    }
    const Value *find(const Key &key) const
    {
        const auto it = _values.constFind(key);
        return it == _values.cend() ? nullptr : &it.value();
    }
    // A new key goes last; an existing key keeps its place and takes the new value.
    void insert(const Key &key, const Value &value)
    {
        if (!_values.contains(key))
            _keys.append(key);
        _values.insert(key, value);
    }
    const QList<Key> &keys() const { return _keys; }

    bool operator==(const InsertionOrderedMap &other) const { return _values == other._values; }

private:
    QList<Key> _keys;
    QHash<Key, Value> _values;
};

} // namespace vesk
