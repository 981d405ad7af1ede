#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <string>

#include "config/profile_list.h"
#include "config/profile_table.h"
#include "config/profile_table_watch.h"
#include "config/settings.h"
#include "platform/player_wave.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProxyStyle;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// The options window (TForm1): created hidden at start-up, it owns the live
// settings, the open profile table with its list and the sound player for the
// whole run. Its controls show the settings and write every change into them
// at once, so the tray and the next check see it; the accounts are edited in
// the table through New, Save, Cancel and Delete. Its creation loads the
// settings (arming the check timer) and opens the table; it arms the timer
// again whenever it closes; its destruction at exit closes the table and
// writes the settings back.
namespace app {

class TForm3;
using config::Settings;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 371;
  static constexpr int kClientHeight = 322;
  static constexpr int kPasswordMaxLength = 18;
  static constexpr char kNone[] = "None";

  TForm1(TForm3& trayApp, std::string dataDir, QWidget* parent = nullptr);
  ~TForm1() override;

  Settings& LiveSettings() { return m_settings; }
  config::ProfileTable& Table() { return m_table; }
  config::ProfileList& Profiles() { return m_profiles; }
  const std::string& DataDir() const { return m_dataDir; }
  platform::TPlayerWave& PlayerWave() { return *m_player; }
  // Tests substitute a player that records instead of sounding.
  void SetPlayerWave(std::unique_ptr<platform::TPlayerWave> player) {
    m_player = std::move(player);
  }
  // Asks for a wave file; an empty answer keeps the one shown. Tests answer
  // in place of the file dialog.
  std::function<QString(QWidget& parent)> AskForWaveFile;

  QTabWidget* PageControl1;
  // "HotMail Server"
  QGroupBox* GroupBox1;
  QComboBox* ComboBox1;
  QLineEdit* Edit3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QCheckBox* CheckBox2;
  QPushButton* Button1;  // New
  QPushButton* Button2;  // Save
  QPushButton* Button4;  // Delete
  QPushButton* Button3;  // Cancel
  QGroupBox* GroupBox2;
  QLineEdit* Edit4;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QGroupBox* GroupBox3;
  QCheckBox* CheckBox1;
  QSpinBox* SpinEdit1;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox21;
  // "Dial-Up / Other Settings"
  QGroupBox* GroupBox4;
  QRadioButton* Checkbox6;
  QRadioButton* Checkbox7;
  QLabel* Label3D14;
  QComboBox* ComboBox3;
  QCheckBox* CheckBox17;
  QCheckBox* CheckBox19;
  QCheckBox* CheckBox20;
  QGroupBox* GroupBox5;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox11;
  QLineEdit* Edit5;
  QPushButton* Button8;  // Play
  QPushButton* Button7;  // Browse

  // The position in the connection list of the entry last chosen (the RAS setting).
  int RasEntryIndex() const { return m_settings.RAS; }

  // Reads the profile list again, keeping the profile shown, after another
  // program changed the table; while a profile is being edited or written,
  // once that is over.
  void ReloadProfiles();

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void ComboBox1Change();
  void ComboBox3Change();
  void Button7Click();
  void Button8Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeServerPage();
  void MakeOtherPage();
  void BindSettings();
  void FormCreate();
  void ShowSettings();
  void FillProfileList();
  void FillConnectionList();

  bool Adding() const;
  std::string SelectedDescription() const;
  // Shows the stored login, password and check flag of a description.
  void ShowProfile(const std::string& description);
  void SetProfileEditsEnabled(bool on);
  void SetChanged();
  void EndEditing();
  // The profile as typed, in the table's text; nullopt after a message box
  // said why it cannot be stored.
  struct Typed;
  std::optional<Typed> TypedProfile(bool adding);

  void CheckBox1Click();
  void CheckBox3Click();
  void Checkbox6Click();
  void Checkbox7Click();

  TForm3& m_trayApp;
  std::string m_dataDir;
  Settings m_settings;
  config::ProfileTable m_table;
  config::ProfileList m_profiles;
  std::unique_ptr<platform::TPlayerWave> m_player;
  QProxyStyle* m_passwordStyle = nullptr;  // owned as a child
  std::unique_ptr<config::ProfileTableWatch> m_tableWatch;
  bool m_writingTable = false;  // a write may wait for the table's lock, running messages
  bool m_reloadPending = false;
};

}  // namespace app
