#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

namespace vesk {

// One live picture a native plug-in produces (a camera preview): the plug-in sets each new frame,
// views on the app side paint the newest. Only the newest frame is kept.
class ExternalTexture : public QObject
{
    Q_OBJECT

public:
    explicit ExternalTexture(QObject *parent = nullptr)
        : QObject(parent)
    { }

    void setFrame(QImage frame);
    const QImage &frame() const { return _frame; }

Q_SIGNALS:
    void frameAvailable();

private:
    QImage _frame;
};

// A window's registry of external textures, by id. Ids are never reused within a run, so a view left
// holding an old id finds nothing rather than another plug-in's picture.
class TextureRegistry : public QObject
{
    Q_OBJECT

public:
    explicit TextureRegistry(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // The registry does not own the texture; a destroyed texture leaves the registry by itself.
    qint64 registerTexture(ExternalTexture *texture);
    void unregisterTexture(qint64 id);
    ExternalTexture *texture(qint64 id) const { return _textures.value(id); }

Q_SIGNALS:
    void textureUnregistered(qint64 id);

private:
    QHash<qint64, QPointer<ExternalTexture>> _textures;
    qint64 _nextId = 1;
};

} // namespace vesk
