#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

// Plays a WAV sound, once or looping, in the background or to its end; Stop
// ends what this player plays. Sound goes through the desktop's sound server
// (Qt Multimedia); without one, nothing is heard and nothing else changes:
// no wait beyond the sound's length, no processor time, no message but the
// line or two Qt writes on standard error.
namespace platform {

// Where WaveName or WaveData finds the sound.
enum TWhereWave {
  wwInFile,      // WaveName is the path of a WAV file
  wwInResource,  // WaveName is a Qt resource: ":/path" as it stands, a bare name as ":/sounds/name"
  wwInRAM,       // WaveData holds the image of a whole WAV file
};

class TPlayerWave {
 public:
  TPlayerWave();
  virtual ~TPlayerWave();
  TPlayerWave(const TPlayerWave&) = delete;
  TPlayerWave& operator=(const TPlayerWave&) = delete;

  std::string WaveName;
  TWhereWave WhereWave = wwInFile;
  // The image for wwInRAM, not owned. Play takes a copy, so the memory may
  // change or go as soon as Play returns.
  std::span<const std::byte> WaveData;
  // Repeats the sound until Stop; only with Async, as a looping sound played
  // to its end would never return. Without Async the sound plays once.
  bool Loop = false;
  // Play returns once the sound has started, rather than when it has ended.
  bool Async = false;

  // Stops what this player plays and plays the sound. False, with nothing
  // playing, when the sound cannot be read, is larger than os::kMaxWaveBytes,
  // or is not a WAV that os::CheckWave accepts (PCM of 8, 16, 24 or 32 bits
  // or float, mono or stereo). Without Async it waits on the event loop until
  // the sound has ended, or until its length, the quarter second of silence
  // that ends a single play and kEndMarginMs have passed (without a sound
  // server Qt never reports an end), or until a Stop or another Play from an
  // event handled meanwhile.
  virtual bool Play();
  virtual void Stop();
  // Whether a sound of this player is playing now. Without a sound server a
  // single play counts as playing until the time Play would wait for.
  virtual bool Playing() const;

  // How long past a sound's length a single play may take to end: the sound
  // server's start and its buffers.
  static constexpr int kEndMarginMs = 2000;

 private:
  struct Sound;
  std::unique_ptr<Sound> m_sound;  // made on the first Play that plays
  unsigned m_generation = 0;       // counts Plays and Stops, to end a wait they cut short
};

}  // namespace platform
