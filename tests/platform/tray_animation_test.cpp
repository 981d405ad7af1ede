/*
 * Checks how a tray icon's animation steps through its frame list on the icon's timer manager,
 * using TrayFixture's Pass to let time go by tick by tick. Animate activates the icon with a base
 * image and then switches to the animated state. That shows the first frame at once and arms the
 * timer. Intervals round up to the 150 ms tick, so 500 ms gives 600 and 1000 gives 1050.
 */
#include <gtest/gtest.h>

#include "platform/tray_icon.h"
#include "tests/platform/tray_fixture.h"
#include "tests/support/temp_dir.h"

namespace platform::testing {
namespace {

class TrayAnimation : public TrayFixture {
 protected:
  // With aoIconsInExe each frame name is loaded as a resource, which Shown reports as Res of that
  // name.
  void Animate(const base::StringList& frames, std::uint32_t interval) {
    icon->SetIcon(os::LoadIcon("CICON"));
    icon->Animation().SetOptions(aoIconsInExe);
    icon->SetActive(true);
    icon->Animation().Icons() = frames;
    icon->Animation().SetInterval(interval);
    icon->SetState(tsAnimated);
  }
  std::string Shown() const { return os::IconSource(icon->CurrentImage()); }
  // Counts update messages sent to the shell so far, so a test can check that a step sent nothing.
  std::size_t Modifies() const {
    std::size_t n = 0;
    for (const auto& call : shell.notifications) n += call.message == os::NIM_MODIFY;
    return n;
  }
};

TEST_F(TrayAnimation, NewMailFramesAlternateEvery600MsForA500MsInterval) {
  Animate({"HOTICON", "PICON"}, 500);
  EXPECT_EQ(Shown(), Res("HOTICON")) << "the first frame is shown at once";
  EXPECT_EQ(icon->Timers().TimerPeriod(), 150u);
  std::vector<std::string> frames;
  for (int step = 0; step < 4; ++step) {
    Pass(450);
    EXPECT_EQ(Shown(), frames.empty() ? Res("HOTICON") : frames.back())
        << "no change before 600 ms";
    Pass(150);
    frames.push_back(Shown());
  }
  EXPECT_EQ(frames,
            (std::vector<std::string>{Res("PICON"), Res("HOTICON"), Res("PICON"), Res("HOTICON")}));
}

TEST_F(TrayAnimation, OneFrameIsSentToTheShellOnce) {
  int steps = 0;
  icon->OnAnimation = [&](TrayIcon&) { ++steps; };
  // A handler is set, and with a single frame steps still come: one at the start plus five at 1050
  // ms, six in all.
  Animate({"RICON"}, 1000);
  const std::size_t sent = Modifies();
  Pass(1050 * 5);
  EXPECT_EQ(steps, 6) << "one step at the start, then every 1050 ms";
  EXPECT_EQ(Modifies(), sent) << "the same image must not be sent again";
  EXPECT_EQ(Shown(), Res("RICON"));
}

TEST_F(TrayAnimation, AnimationThatCannotChangeTheImageRunsNoTimer) {
  struct Case {
    const char* name;
    base::StringList frames;
  } cases[] = {{"one frame", {"RICON"}}, {"no frame", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting to tsEnabled first makes the later switch to tsAnimated a real change for each
    // case.
    icon->SetState(tsEnabled);
    Animate(c.frames, 1000);
    EXPECT_FALSE(icon->Timers().TimerRunning());
  }
  // A list that grows starts the steps again.
  icon->Animation().SetIcons({"HOTICON", "PICON"});
  EXPECT_TRUE(icon->Timers().TimerRunning());
  EXPECT_EQ(Shown(), Res("HOTICON"));
  Pass(1050);
  EXPECT_EQ(Shown(), Res("PICON"));
}

TEST_F(TrayAnimation, IdleImageRunsNoTimer) {
  Animate({"CICON", "DICON", "EICON", "FICON", "CICON", "DICON", "EICON", "FICON"}, 150);
  EXPECT_TRUE(icon->Timers().TimerRunning());
  Pass(150 * 3);
  // Three ticks show frames 1, 2 and 3 of the list, the third being FICON.
  EXPECT_EQ(Shown(), Res("FICON"));
  icon->SetState(tsEnabled);
  EXPECT_FALSE(icon->Timers().TimerRunning());
  EXPECT_EQ(Shown(), Res("CICON"));
}

TEST_F(TrayAnimation, ListEditedInPlaceKeepsTheFrameCounter) {
  Animate({"CICON", "DICON", "EICON", "FICON"}, 150);
  Pass(150 * 2);  // frames 1 and 2 shown; the next is 3
  EXPECT_EQ(Shown(), Res("EICON"));
  ASSERT_EQ(icon->Animation().FrameIndex(), 3);
  icon->Animation().Icons().clear();
  icon->Animation().Icons().push_back("HOTICON");
  icon->Animation().Icons().push_back("GICON");
  Pass(150);
  EXPECT_EQ(Shown(), Res("EICON")) << "frame 3 is beyond the new list: the image stays";
  EXPECT_EQ(icon->Animation().FrameIndex(), 0) << "and the counter wraps";
  Pass(150);
  EXPECT_EQ(Shown(), Res("HOTICON"));
  // Replacing the list as a whole starts it over.
  icon->Animation().SetIcons({"RICON", "GICON"});
  EXPECT_EQ(Shown(), Res("RICON"));
  // SetIcons shows frame 0 at once, so the next frame to show is 1.
  EXPECT_EQ(icon->Animation().FrameIndex(), 1);
}

TEST_F(TrayAnimation, EmptyListKeepsTheImageAndMissingFilesAreSkipped) {
  Animate({}, 150);
  EXPECT_EQ(Shown(), Res("CICON"));
  Pass(600);
  EXPECT_EQ(Shown(), Res("CICON"));

  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("a.png"), "not really an image");
  icon->SetState(tsEnabled);
  icon->Animation().SetOptions(aoIconsAreFiles);
  // With aoIconsAreFiles the frames are file paths; the first names a file that is not there.
  icon->Animation().Icons() = {dir.File("missing.png"), dir.File("a.png")};
  icon->SetState(tsAnimated);
  EXPECT_EQ(Shown(), Res("CICON")) << "a missing frame file leaves the image";
  Pass(150);
  // Only the path is checked: the file's contents need not be a real image.
  EXPECT_EQ(Shown(), dir.File("a.png"));
}

}  // namespace
}  // namespace platform::testing
