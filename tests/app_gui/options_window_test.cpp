// The options window: its profile group's four states and the moves between
// them, the accounts it writes to the table, and the options bound to the
// live settings.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/profile.h"
#include "config/profile_list.h"
#include "config/profile_table.h"
#include "os/message_box.h"
#include "tests/app_gui/tray_controller_fixture.h"

namespace app::testing {
namespace {

// What the profile group shows: the controls the state table names.
struct Group {
  // Each flag is read from one control in Shown(): list is the profile combo box enabled,
  // description is the description edit visible, edits is login, password and check box all
  // enabled, then New, Save/Cancel and Delete enabled; profileCount is the options window's
  // ProfileCount, not the combo box's item count.
  bool list, description, edits, newButton, saveCancel, deleteButton;
  int profileCount;
  bool operator==(const Group&) const = default;
};

// Lets gtest print a Group field by field when an EXPECT_EQ or ASSERT_EQ on two groups fails,
// instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const Group& g) {
  return out << "{list " << g.list << ", description " << g.description << ", edits " << g.edits
             << ", new " << g.newButton << ", save/cancel " << g.saveCancel << ", delete "
             << g.deleteButton << ", count " << g.profileCount << "}";
}

// The four states of the table, with the count of listed profiles.
Group NoProfile() { return {false, false, false, true, false, false, 0}; }
// Showing and Changed differ only in saveCancel: a change turns on Save and Cancel and leaves
// everything else as it was.
Group Showing(int n) { return {true, false, true, true, false, true, n}; }
Group Changed(int n) { return {true, false, true, true, true, true, n}; }
// The count is one above the listed profiles, so Adding(1) expects ProfileCount 2 while the combo
// box still holds one entry and is disabled.
Group Adding(int listed) { return {false, true, true, false, true, false, listed + 1}; }

class OptionsWindow : public TrayController {
 public:
  TForm1& W() { return *options; }
  Group Shown() const {
    const TForm1& w = *options;
    // The && and || forms must agree, so a state where only some of the three controls are enabled
    // fails here rather than being reported as either edits or no edits.
    const bool edits = w.Edit1->isEnabled() && w.Edit2->isEnabled() && w.CheckBox2->isEnabled();
    const bool anyEdit = w.Edit1->isEnabled() || w.Edit2->isEnabled() || w.CheckBox2->isEnabled();
    EXPECT_EQ(edits, anyEdit) << "login, password and check box go together";
    EXPECT_EQ(w.Button2->isEnabled(), w.Button3->isEnabled()) << "Save and Cancel go together";
    // The description edit counts by visibility, not enablement, because it is shown only while a
    // profile is being added.
    return {w.ComboBox1->isEnabled(),        w.Edit3->isVisible(),   edits,
            w.Button1->isEnabled(),          w.Button2->isEnabled(), w.Button4->isEnabled(),
            options->Profiles().ProfileCount};
  }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // QTest types ASCII only; other text is put in as an input method would.
  void Type(QLineEdit* edit, const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    // Every byte of a multibyte UTF-8 sequence has its high bit set, which makes it negative as a
    // signed char, so only text of plain ASCII bytes takes the key-click path.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c > 0; });
    // insert() puts the whole text in at the cursor in one step and replaces any selection, so
    // "Büro" arrives as one string rather than as key events QTest cannot produce.
    ascii ? QTest::keyClicks(edit, text) : edit->insert(text);
  }
  void AddByHand(const std::string& description, const std::string& login,
                 const std::string& password) {
    // New, then description, login and password, then Save; the check box is left at whatever the
    // window gives a new profile.
    Click(options->Button1);
    Type(options->Edit3, description);
    Type(options->Edit1, login);
    Type(options->Edit2, password);
    Click(options->Button2);
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> items;
    for (int i = 0; i < options->ComboBox1->count(); ++i) {
      items.push_back(options->ComboBox1->itemText(i).toStdString());
    }
    return items;
  }
  // The table as the next start reads it.
  std::vector<config::Profile> Stored() {
    // A fresh table and list loaded from the data directory, so the result reflects what was
    // written to disk rather than the window's in-memory table.
    config::ProfileTable table;
    config::ProfileList list;
    config::LoadProfiles(table, options->DataDir(), list);
    std::vector<config::Profile> profiles;
    for (const std::string& entry : list.entries) {
      profiles.push_back(config::ReadProfile(table, entry).value());
    }
    return profiles;
  }

  // Cases expect it to stay empty, or to hold exactly the one refusal they provoke.
  os::RecordingMessageSink messages;
};

TEST_F(OptionsWindow, TheProfileGroupMovesBetweenItsFourStates) {
  using Step = std::function<void(OptionsWindow&)>;
  const Step none = [](OptionsWindow&) {};
  const Step showOne = [](OptionsWindow& t) { t.AddByHand("Home", "demo1", "secret1"); };
  const Step showTwo = [](OptionsWindow& t) {
    t.AddByHand("Home", "demo1", "secret1");
    t.AddByHand("Work", "demo2", "secret2");
  };
  const Step changeTwo = [showTwo](OptionsWindow& t) {
    showTwo(t);
    // End moves the cursor without changing the text, yet the case expects Changed(2): any key in
    // the login counts as a change.
    QTest::keyClick(t.W().Edit1, Qt::Key_End);
  };
  const Step addToNone = [](OptionsWindow& t) { t.Click(t.W().Button1); };
  const Step addToOne = [showOne](OptionsWindow& t) {
    showOne(t);
    t.Click(t.W().Button1);
  };
  const Step pressNew = [](OptionsWindow& t) { t.Click(t.W().Button1); };
  const Step pressSave = [](OptionsWindow& t) { t.Click(t.W().Button2); };
  const Step pressCancel = [](OptionsWindow& t) { t.Click(t.W().Button3); };
  const Step pressDelete = [](OptionsWindow& t) { t.Click(t.W().Button4); };
  const Step keyLogin = [](OptionsWindow& t) { QTest::keyClick(t.W().Edit1, Qt::Key_A); };
  const Step keyPassword = [](OptionsWindow& t) { QTest::keyClick(t.W().Edit2, Qt::Key_A); };
  const Step flipCheck = [](OptionsWindow& t) { t.Click(t.W().CheckBox2); };
  const Step typeAndSave = [](OptionsWindow& t) {
    t.Type(t.W().Edit3, "Club");
    t.Click(t.W().Button2);
  };
  const Step reshow = [](OptionsWindow& t) {
    // Hiding and showing again runs the window's show handling; the cases expect it to drop
    // unsaved changes back to Showing.
    t.W().hide();
    t.W().show();
  };

  const struct {
    const char* name;
    Step reach;
    Group from;
    Step act;
    Group to;
  } cases[] = {
      // From no profile only New acts; the rest are off.
      {"none: New", none, NoProfile(), pressNew, Adding(0)},
      {"none: Save", none, NoProfile(), pressSave, NoProfile()},
      {"none: Cancel", none, NoProfile(), pressCancel, NoProfile()},
      {"none: Delete", none, NoProfile(), pressDelete, NoProfile()},
      {"none: key in login", none, NoProfile(), keyLogin, NoProfile()},
      // Showing.
      {"showing: New", showTwo, Showing(2), pressNew, Adding(2)},
      {"showing: Save", showTwo, Showing(2), pressSave, Showing(2)},
      {"showing: Delete", showTwo, Showing(2), pressDelete, Showing(1)},
      {"showing the last: Delete", showOne, Showing(1), pressDelete, NoProfile()},
      {"showing: key in login", showTwo, Showing(2), keyLogin, Changed(2)},
      {"showing: key in password", showTwo, Showing(2), keyPassword, Changed(2)},
      {"showing: check box", showTwo, Showing(2), flipCheck, Changed(2)},
      // Changed.
      {"changed: New", changeTwo, Changed(2), pressNew, Adding(2)},
      {"changed: Save", changeTwo, Changed(2), pressSave, Showing(2)},
      {"changed: Cancel", changeTwo, Changed(2), pressCancel, Showing(2)},
      {"changed: Delete", changeTwo, Changed(2), pressDelete, Showing(1)},
      {"changed: shown again", changeTwo, Changed(2), reshow, Showing(2)},
      // Adding: the check walks one position more than the list holds.
      {"adding: Save", addToOne, Adding(1), typeAndSave, Showing(2)},
      {"adding: Cancel", addToOne, Adding(1), pressCancel, Showing(1)},
      {"adding to none: Cancel", addToNone, Adding(0), pressCancel, NoProfile()},
      {"adding: New", addToOne, Adding(1), pressNew, Adding(1)},
      {"adding: Delete", addToOne, Adding(1), pressDelete, Adding(1)},
      {"adding: key in login", addToOne, Adding(1), keyLogin, Adding(1)},
      {"adding: shown again",
       addToOne,
       Adding(1),
       reshow,
       {false, true, true, false, false, false, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarting, deleting every stored profile and restarting again makes each case start from an
    // empty table that the window has freshly loaded.
    RestartOptionsWindow();
    for (const config::Profile& p : Stored())
      config::DeleteProfile(options->Table(), p.Description);
    RestartOptionsWindow();
    options->show();
    c.reach(*this);
    // An ASSERT here stops the whole test, so no action is ever checked from a starting state
    // other than the one the case names.
    ASSERT_EQ(Shown(), c.from);
    c.act(*this);
    EXPECT_EQ(Shown(), c.to);
    options->close();
  }
  // The streamed message is evaluated only when the expectation fails, which is exactly when the
  // vector has a front element.
  EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
}

TEST_F(OptionsWindow, ProfilesSavedByHandAreInTheTableAndListedInOrderAfterARestart) {
  options->show();
  AddByHand("Work", "demo2", "secret2");
  AddByHand("Büro", "jürgen", "pw");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Work", "Büro"})) << "appended as saved";
  EXPECT_EQ(options->ComboBox1->currentText().toStdString(), "Büro") << "the new one selected";
  // The list holds the description converted to a single-byte ANSI encoding, where ü is the one
  // byte 0xFC.
  EXPECT_EQ(options->Profiles().entries.back(), "B\xFCro") << "held as ANSI";

  RestartOptionsWindow();
  // After a restart the list comes back sorted by description, and "Büro" sorts before "Work", the
  // reverse of the order they were saved in.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Büro", "Work"})) << "in description order";
  const std::vector<config::Profile> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  // The login is stored in the same single-byte form as the description.
  EXPECT_EQ(stored[0].Name, "j\xFCrgen");
  EXPECT_EQ(stored[0].Password, "pw");
  EXPECT_EQ(options->Edit1->text(), QStringLiteral("jürgen")) << "the first profile is shown";

  // A flag changed and then cancelled is the stored one again.
  options->show();
  // Cancel has to restore the check box from the stored profile, whichever value it held before.
  const bool stored0 = options->CheckBox2->isChecked();
  Click(options->CheckBox2);
  Click(options->Button3);
  EXPECT_EQ(options->CheckBox2->isChecked(), stored0);

  // Changing a login writes it; the description stays.
  options->Edit1->selectAll();
  Type(options->Edit1, "juergen");
  Click(options->Button2);
  EXPECT_EQ(Stored()[0].Name, "juergen");

  // Deleting both leaves an empty table and a cleared, disabled list.
  Click(options->Button4);
  Click(options->Button4);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(options->ComboBox1->count(), 0);
  EXPECT_FALSE(options->ComboBox1->isEnabled());
  EXPECT_TRUE(options->Edit1->text().isEmpty());
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OptionsWindow, RefusesWhatNoLookupCouldReachOrTheTableCannotHold) {
  options->show();
  AddByHand("Home", "demo1", "secret1");
  const struct {
    std::string description, login, password;
    const char* message;
  } cases[] = {
      {"", "x", "y", "Give the profile a description."},
      {"   ", "x", "y", "Give the profile a description."},
      {"Home", "x", "y", "A profile named \"Home\" exists already."},
      {"Price €", "x", "y",
       "The description \"Price \x80\" holds \"\x80\", which the profile table cannot hold."},
      {"Long", std::string(61, 'l'), "y", "The login name is longer than 60 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    messages.messages.clear();
    Click(options->Button1);
    Type(options->Edit3, c.description);
    Type(options->Edit1, c.login);
    Type(options->Edit2, c.password);
    Click(options->Button2);
    EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
    // A refusal leaves the window in Adding(1), and Cancel returns it to showing the one stored
    // profile before the next case.
    EXPECT_EQ(Shown(), Adding(1)) << "still adding, to mend the text";
    Click(options->Button3);
  }
  EXPECT_EQ(Stored().size(), 1u) << "nothing written";
}

TEST_F(OptionsWindow, OptionsAreTheLiveSettingsAndTheFileWaitsForTheEnd) {
  // The entries are set before the restart so the connection list is built from them.
  dialer->entries = {"Mobile", "Office VPN"};
  RestartOptionsWindow();
  Settings& live = settings();
  options->show();

  // The hang-up options exclude each other, both ways.
  Click(options->CheckBox17);
  EXPECT_TRUE(live.NoHangup());
  Click(options->CheckBox19);
  EXPECT_TRUE(live.Hangup());
  EXPECT_FALSE(live.NoHangup());
  EXPECT_FALSE(options->CheckBox17->isChecked());

  // The connection list: "None" and the dialer's entries; an entry becomes the
  // dialer's service, "None" the dedicated connection.
  ASSERT_EQ(options->ComboBox3->count(), 3);
  EXPECT_EQ(options->ComboBox3->itemText(0).toStdString(), "None");
  // Items are None, Mobile and Office VPN, so index 2 is the second dialer entry; the change
  // handler is called directly after the index is set.
  options->ComboBox3->setCurrentIndex(2);
  options->ComboBox3Change();
  EXPECT_EQ(live.RAS, 2);
  EXPECT_EQ(dialer->services.back(), "Office VPN");
  options->ComboBox3->setCurrentIndex(0);
  options->ComboBox3Change();
  // Choosing None checks the dedicated-connection box and sets Internet, while RAS keeps its
  // previous value of 2.
  EXPECT_TRUE(options->Checkbox6->isChecked());
  EXPECT_TRUE(live.Internet);
  EXPECT_EQ(live.RAS, 2) << "None keeps the entry last chosen";
  for (QWidget* w : std::vector<QWidget*>{options->ComboBox3, options->CheckBox17,
                                          options->CheckBox19, options->CheckBox20}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  // Turning the dedicated connection off clears Internet and makes the connection list usable
  // again.
  Click(options->Checkbox7);
  EXPECT_FALSE(live.Internet);
  EXPECT_TRUE(options->ComboBox3->isEnabled());
  // Closing with "None" shown chooses the dedicated connection as well.
  options->close();
  EXPECT_TRUE(options->Checkbox6->isChecked());

  // Automatic checking off stops the check timer when the window closes; the
  // file keeps the old value until the program ends.
  trayApp->Timer1->start();
  options->show();
  Click(options->CheckBox1);
  EXPECT_FALSE(options->SpinEdit1->isEnabled());
  options->close();
  EXPECT_FALSE(trayApp->Timer1->isActive());
  // The settings file still holds AutoCheck=true after the close; only the restart writes the new
  // value.
  const std::string file = options->DataDir() + "ROZAZAV.INI";
  EXPECT_NE(testsupport::ReadFile(file).find("AutoCheck=true\r\n"), std::string::npos);
  RestartOptionsWindow();
  EXPECT_NE(testsupport::ReadFile(file).find("AutoCheck=false\r\n"), std::string::npos);
  EXPECT_FALSE(options->CheckBox1->isChecked());
  EXPECT_TRUE(options->Checkbox6->isChecked()) << "the connection choice was kept too";
  EXPECT_EQ(options->ComboBox3->currentIndex(), 2);
}

TEST_F(OptionsWindow, PlaysAndBrowsesForTheWaveFile) {
  options->show();
  EXPECT_FALSE(options->Button8->isEnabled()) << "sound off: no Play";
  Click(options->CheckBox3);
  EXPECT_TRUE(options->Button8->isEnabled());
  Click(options->Button8);
  EXPECT_TRUE(player->plays.empty()) << "no path, nothing to play";

  // The dialog is replaced by a function returning a fixed path, so no real file dialog opens.
  options->AskForWaveFile = [](QWidget&) { return QStringLiteral("/sounds/ding.wav"); };
  Click(options->Button7);
  EXPECT_EQ(settings().Playfile, "/sounds/ding.wav");
  Click(options->CheckBox11);
  Click(options->Button8);
  ASSERT_EQ(player->plays.size(), 1u);
  // The two flags after the path say the sound plays asynchronously and without looping.
  EXPECT_EQ(player->plays[0], (RecordingPlayer::Played{"/sounds/ding.wav", true, false}))
      << "asynchronous, and the loop is not the window's to set";
  // An empty string is what a cancelled dialog returns, and the stored path must stay as it was.
  options->AskForWaveFile = [](QWidget&) { return QString(); };
  Click(options->Button7);
  EXPECT_EQ(settings().Playfile, "/sounds/ding.wav") << "a cancelled dialog keeps the file";
}

}  // namespace
}  // namespace app::testing
