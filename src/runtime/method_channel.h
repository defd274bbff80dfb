#pragma once

#include "method_result.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace vesk {

class BinaryMessenger;

// Named method calls over one side of a window's messenger, values in the standard codec.
class MethodChannel
{
public:
    using ResultCallback = std::function<void(const MethodResult &)>;
    using Handler = std::function<void(const MethodCall &call, ResultCallback reply)>;

    MethodChannel(QString name, BinaryMessenger *messenger);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const QString &name() const { return _name; }

    // The result always arrives, on a later turn of the event loop: a channel nobody handles, a
    // handler that never answers and arguments outside the codec all come back as errors.
    void invokeMethod(const QString &method, const QVariant &arguments, ResultCallback onResult = {}) const;
    void setMethodCallHandler(Handler handler);

    // The wire forms, shared with the event channel.
    static QByteArray encodeCall(const QString &method, const QVariant &arguments);
    static std::optional<MethodCall> decodeCall(const QByteArray &bytes);
    static QByteArray encodeResult(const MethodResult &result);
    static MethodResult decodeResult(const QString &channel, const QByteArray &bytes);

private:
    QString _name;
    QPointer<BinaryMessenger> _messenger;
    bool _ownsHandler = false;
};

} // namespace vesk
