/*
 * Drives the platform tray icon and wave player for the TrayDisplay calls. Each Show call sets the
 * animation's frames and interval, then switches the icon's state, and the two mail states also
 * set the hint.
 */
#include "check/tray_display.h"

#include <iterator>

#include "base/strings.h"
#include "base/utf8.h"
#include "platform/player_wave.h"
#include "platform/tray_icon.h"

namespace check {
namespace {

// The checking animation: the four frames, twice.
constexpr const char* kCheckingFrames[] = {"CICON", "DICON", "EICON", "FICON",
                                           "CICON", "DICON", "EICON", "FICON"};
// These are the names of the icon images, passed on as they stand.
constexpr char kNewMailFrame[] = "HOTICON";
constexpr char kNoMailFrame[] = "RICON";

// The image that shows the count of new mail: one to nine, or "many".
const char* CountIcon(std::int32_t totalNew) {
  static const char* const kCountIcons[] = {"GICON", "HICON", "IICON", "JICON", "KICON",
                                            "LICON", "MICON", "NICON", "OICON"};
  // One to nine each pick their own image, e.g. 3 gives kCountIcons[2]; zero, negatives and ten or
  // more give the last image.
  return totalNew >= 1 && totalNew <= 9 ? kCountIcons[totalNew - 1] : "PICON";
}

}  // namespace

TrayIconDisplay::TrayIconDisplay(platform::TrayIcon& icon,
                                 std::function<platform::TPlayerWave&()> player)
    : m_icon(icon), m_player(std::move(player)) {}

void TrayIconDisplay::ShowIdle() { m_icon.SetState(platform::tsEnabled); }

void TrayIconDisplay::ShowChecking() {
  m_icon.Animation().SetIcons(
      base::StringList(std::begin(kCheckingFrames), std::end(kCheckingFrames)));
  m_icon.Animation().SetInterval(kCheckingFrameMs);
  m_icon.SetState(platform::tsAnimated);
}

void TrayIconDisplay::ShowNewMail(std::int32_t totalNew, const std::string& time) {
  // Two frames alternate: the new-mail image and the count's image.
  m_icon.Animation().SetIcons({kNewMailFrame, CountIcon(totalNew)});
  m_icon.Animation().SetInterval(kNewMailFrameMs);
  m_icon.SetState(platform::tsAnimated);
  m_icon.SetHint("Double click to view " + base::IntToStr(totalNew) + " new mail at " + time);
}

// A single frame at kNoMailFrameMs, with the icon still in the animated state.
void TrayIconDisplay::ShowNoMail(const std::string& time) {
  m_icon.Animation().SetIcons({kNoMailFrame});
  m_icon.Animation().SetInterval(kNoMailFrameMs);
  m_icon.SetState(platform::tsAnimated);
  m_icon.SetHint("You have no mail at " + time);
}

void TrayIconDisplay::SetHint(const std::string& hint) { m_icon.SetHint(hint); }

void TrayIconDisplay::PlaySound(const std::string& file, bool loop) {
  // The player is fetched through the callback on each call rather than held.
  platform::TPlayerWave& player = m_player();
  // The settings hold the path as ANSI text; the file system names it in UTF-8.
  player.WaveName = base::AnsiToUtf8(file);
  player.Async = true;
  player.Loop = loop;
  player.Play();
}

void TrayIconDisplay::StopSound() {
  platform::TPlayerWave& player = m_player();
  // Loop is cleared after stopping so the player is not left set to repeat; PlaySound sets it
  // again in any case.
  player.Stop();
  player.Loop = false;
}

}  // namespace check
