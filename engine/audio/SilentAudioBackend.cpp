// The silent backend: no device, only a record of what it was asked to do, for tests and
// headless runs.
#include "engine/audio/AudioBackend_local.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

class SilentAudioBackend final : public AudioBackend {
public:
    AudioBackendKind Kind() const override { return AudioBackendKind::Silent; }
    bool Start(Voice& voice) override {
        Note(AudioEventKind::Played, voice);
        return true;
    }
    void Stop(const Voice& voice) override { Note(AudioEventKind::Stopped, voice); }
    void Finish(const Voice& voice) override { Note(AudioEventKind::Ended, voice); }
    void Pause(const Voice& voice) override { Note(AudioEventKind::Paused, voice); }
    void Resume(const Voice& voice) override { Note(AudioEventKind::Resumed, voice); }
    void SetVolume(const Voice&) override {}
    bool IsSounding(const Voice&) const override { return true; }
    const std::vector<AudioEvent>* Record() const override { return &record; }
    void ClearRecord() override { record.clear(); }

private:
    void Note(AudioEventKind kind, const Voice& voice) {
        record.push_back({kind, voice.clip->Name(), voice.source, voice.oneShot, voice.loop,
                          voice.volume, voice.heard});
    }

    // Grows with every sound, about a megabyte per hour of non-stop footsteps; ClearEvents
    // empties it.
    std::vector<AudioEvent> record;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() {
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
