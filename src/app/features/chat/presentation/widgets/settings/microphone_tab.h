#pragma once

#include "features/call/domain/audio_input_device.h"

#include <QWidget>
#include <optional>

class QStackedWidget;

namespace vesk {

class MicrophoneList;

// "Entrada": a spinner while the devices load, the no-microphone card for an empty list, otherwise the
// list of microphones with the chosen one marked.
class MicrophoneTab : public QWidget
{
    Q_OBJECT

public:
    enum class Page { Loading, NoDevice, Devices };

    explicit MicrophoneTab(QWidget *parent = nullptr);

    void showDevices(bool loading, const QList<AudioInputDevice> &devices,
                     const std::optional<AudioInputDevice> &chosen);
    Page page() const;
    MicrophoneList *list() const { return _list; }

Q_SIGNALS:
    void chosen(const AudioInputDevice &device);

private:
    QStackedWidget *_pages;
    MicrophoneList *_list;
};

} // namespace vesk
