#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// A voice clip's transcript and summary as the chat server made them, or one of the fixed fallbacks
// (confidence 0) when there was nothing to transcribe or the server could not.
struct AudioTranscriptionResult
{
    QString transcript;
    QString summary;
    QString language;
    double confidence = 0;

    bool operator==(const AudioTranscriptionResult &) const = default;

    // Worth keeping and showing as a real transcript.
    bool isUsable() const { return !transcript.isEmpty() && confidence > 0; }

    QJsonObject toJson() const;
    // The cached form read back; nothing when a member has the wrong type.
    static std::optional<AudioTranscriptionResult> fromJson(const QJsonObject &json);

    static AudioTranscriptionResult noAudio();
    static AudioTranscriptionResult unavailable();
    static AudioTranscriptionResult processingFailure(const QString &message);
};

} // namespace vesk
