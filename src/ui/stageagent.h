// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/agent.h"
#include "core/character/characterpreload.h"
#include "ui/stagecharacter.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class VoiceLoader;

// The real character service: loads characters from their files and keeps them for the run.
// Drawing and performing belong to StageCharacter.
class StageAgent : public Agent, public AgentCharacters
{
public:
    using ClockFactory = std::function<std::unique_ptr<Clock>()>;
    using VoiceFactory = std::function<StageCharacter::Voice()>;

    // programDirectory: where the program runs from, for finding character files. Without a voice
    // factory characters speak with the voice module (espeak-ng on the default sound output).
    explicit StageAgent(QString programDirectory, ClockFactory clocks = {}, VoiceFactory voices = {});
    ~StageAgent() override;

    AgentCharacters &Characters() override { return *this; }
    AgentRequest Load(const QString &characterId, const QString &fileName) override;
    AgentCharacter *Item(const QString &characterId) override;

    StageCharacter *character(const QString &characterId) const;

    // Puts up now the windows of characters whose Show still waits for the event loop.
    void showWindowsNow();

    // The default factory's voice module is loaded only at startVoices(), or a second after the
    // first voice was made: mapping it and starting its synthesizer would compete with the first
    // frames. Lines wait for it meanwhile.
    void holdVoices() { m_holdVoices = true; }
    void startVoices();
    static constexpr int kHoldLimitMs = 1000;
    // The voice module has been loaded, or found missing: nothing about the voice changes later.
    bool voiceSettled() const;

    // A file parsed ahead: Load takes it instead of reading the file again when it finds the
    // same path.
    void usePreload(CharacterPreload preload) { m_preload = std::move(preload); }

private:
    QString m_programDirectory;
    ClockFactory m_clocks;
    VoiceFactory m_voices;
    QHash<QString, std::shared_ptr<StageCharacter>> m_characters;
    quint64 m_nextLoad = 1;
    std::optional<CharacterPreload> m_preload;
    bool m_holdVoices = false;
    std::shared_ptr<VoiceLoader> m_voiceLoader;
};
