#include "platform/player_wave.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

#include "os/message_loop.h"

namespace platform {

TPlayerWave::TPlayerWave() = default;

TPlayerWave::~TPlayerWave() = default;

bool TPlayerWave::Play() {
  // Sounds in resources or memory are not used by the program; only files play.
  const QString path = QString::fromLocal8Bit(WaveName);
  if (WhereWave != wwInFile || WaveName.empty() || !QFileInfo(path).isReadable()) return false;
  if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
  m_effect->stop();
  m_effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  // A looping sound played to its end never ends: like the system, loop only
  // in the background.
  m_effect->setLoopCount(Loop && Async ? QSoundEffect::Infinite : 1);
  m_effect->play();
  if (!Async) {
    os::WaitUntil(
        [this] { return !m_effect->isPlaying() || m_effect->status() == QSoundEffect::Error; });
  }
  return m_effect->status() != QSoundEffect::Error;
}

void TPlayerWave::Stop() {
  if (m_effect) m_effect->stop();
}

bool TPlayerWave::Playing() const { return m_effect && m_effect->isPlaying(); }

}  // namespace platform
