#pragma once

#include <memory>
#include <string>

class QSoundEffect;

// Plays a wave file, once or looping, in the background or to its end; Stop
// ends what this player plays. Sound goes through the desktop's sound server.
namespace platform {

enum TWhereWave { wwInFile, wwInResource, wwInRAM };

class TPlayerWave {
 public:
  TPlayerWave();
  virtual ~TPlayerWave();
  TPlayerWave(const TPlayerWave&) = delete;
  TPlayerWave& operator=(const TPlayerWave&) = delete;

  std::string WaveName;
  TWhereWave WhereWave = wwInFile;
  bool Loop = false;
  bool Async = false;

  // False when the file cannot be read; nothing plays then.
  virtual bool Play();
  virtual void Stop();
  // Whether a sound of this player is playing now.
  virtual bool Playing() const;

 private:
  std::unique_ptr<QSoundEffect> m_effect;  // made on the first Play
};

}  // namespace platform
