// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stageagent.h"

#include "core/character/characterfile.h"
#include "core/character/characterlocator.h"
#include "core/character/clock.h"
#include "core/character/logging.h"
#include "core/speech/deferredvoice.h"
#include "ui/stagecharacter.h"

#include <QCoreApplication>
#include <QTimer>

// Loads characters from files on request and keeps each one in a hash under its case-folded id for
// the agent's life. Load() finds the file, takes the preloaded parse or reads it, and builds a
// StageCharacter with its own clock and a voice from the two factories; Item() then hands out
// pointers to what the hash owns. Voices of the default factory share one loader, made with the
// first voice, and holdVoices() has to come before that first Load() to delay it.
StageAgent::StageAgent(QString programDirectory, ClockFactory clocks, VoiceFactory voices)
    : m_programDirectory(std::move(programDirectory)), m_clocks(std::move(clocks)),
      m_voices(std::move(voices))
{
    if (!m_clocks)
        m_clocks = [] { return std::make_unique<SteadyClock>(); };
    if (!m_voices) {
        m_voices = [this] {
            if (!m_voiceLoader) {
                m_voiceLoader = std::make_shared<VoiceLoader>(
                    VoiceLoader::modulePath(QCoreApplication::applicationDirPath()));
                // The loader is the timer's context, so the call is dropped if the loader goes
                // first, and the raw pointer does not keep it alive. startVoices() leaves the
                // timer running, so start() can be called again when it fires.
                if (!m_holdVoices)
                    m_voiceLoader->start();
                else
                    QTimer::singleShot(kHoldLimitMs, m_voiceLoader.get(),
                                       [loader = m_voiceLoader.get()] { loader->start(); });
            }
            return StageCharacter::Voice{std::make_unique<DeferredSpeech>(m_voiceLoader),
                                         std::make_unique<DeferredOutput>(m_voiceLoader)};
        };
    }
}

StageAgent::~StageAgent() = default;

AgentRequest StageAgent::Load(const QString &characterId, const QString &fileName)
{
    qCDebug(lcRequests).noquote() << QStringLiteral("Load \"%1\" \"%2\"").arg(characterId, fileName);
    // The window keeps the pointer Item() gave it; a second character under the id would free it.
    if (m_characters.contains(characterId.toCaseFolded()))
        throw AgentError(QStringLiteral("The character \"%1\" is already loaded.").arg(characterId));
    const QStringList places = CharacterLocator::searchDirectories(m_programDirectory);
    const QString searched = QStringLiteral("Searched: %1").arg(places.join(QStringLiteral(", ")));
    const QString path = CharacterLocator::find(fileName, m_programDirectory);
    if (path.isEmpty())
        throw AgentError(
            QStringLiteral("The character file \"%1\" was not found.\n%2").arg(fileName, searched));
    CharacterFile::Result loaded;
    // A preload serves one Load; after that the same path is read from disk.
    if (m_preload && m_preload->path() == path && !m_preload->taken())
        loaded = m_preload->take();
    else
        loaded = CharacterFile::load(path);
    if (!loaded.file)
        throw AgentError(QStringLiteral("The character file %1 cannot be loaded: %2.\n%3")
                             .arg(path, loaded.error, searched));
    if (loaded.file->name().compare(characterId, Qt::CaseInsensitive) != 0)
        throw AgentError(QStringLiteral("The character file %1 holds the character \"%2\", not \"%3\".\n%4")
                             .arg(path, loaded.file->name(), characterId, searched));
    m_characters.insert(characterId.toCaseFolded(),
                        std::make_shared<StageCharacter>(std::move(*loaded.file), m_clocks(), m_voices()));
    // Only a successful load uses up a number: a first load that throws leaves 1 for the next.
    return AgentRequest{m_nextLoad++};
}

AgentCharacter *StageAgent::Item(const QString &characterId)
{
    StageCharacter *c = character(characterId);
    if (!c)
        throw AgentError(QStringLiteral("The character \"%1\" is not loaded.").arg(characterId));
    return c;
}

void StageAgent::startVoices()
{
    // Cleared even when no loader exists yet, so that a voice made later starts its loader at
    // once.
    m_holdVoices = false;
    if (m_voiceLoader)
        m_voiceLoader->start();
}

bool StageAgent::voiceSettled() const
{
    // No loader counts as settled: either no voice was made yet, or the caller's own factory makes
    // them.
    return !m_voiceLoader || m_voiceLoader->state() == VoiceLoader::State::Ready ||
           m_voiceLoader->state() == VoiceLoader::State::Failed;
}

void StageAgent::showWindowsNow()
{
    for (const auto &c : std::as_const(m_characters))
        c->showWindowNow();
}

StageCharacter *StageAgent::character(const QString &characterId) const
{
    // An unknown id yields an empty shared_ptr and so null, which Item() turns into an AgentError.
    return m_characters.value(characterId.toCaseFolded()).get();
}
