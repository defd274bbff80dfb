/*
 * Hands out ids that only increase and maps them to texture pointers; an unregister or the
 * texture's destruction removes the entry and emits textureUnregistered once.
 */
#include "texture_registry.h"

namespace vesk {

void ExternalTexture::setFrame(QImage frame)
{
    _frame = std::move(frame);
    Q_EMIT frameAvailable();
}

qint64 TextureRegistry::registerTexture(ExternalTexture *texture)
{
    const qint64 id = _nextId++;
    _textures.insert(id, texture);
    connect(texture, &QObject::destroyed, this, [this, id] {
        if (_textures.remove(id))
            Q_EMIT textureUnregistered(id);
    });
    return id;
}

void TextureRegistry::unregisterTexture(qint64 id)
{
    if (_textures.remove(id))
        Q_EMIT textureUnregistered(id);
}

} // namespace vesk
