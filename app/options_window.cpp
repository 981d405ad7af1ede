/*
 * Builds the options dialog and keeps it in step with two stores. The first is the settings in
 * m_settings, which every control's handler writes as the control changes, and which the
 * destructor saves. The second is the profile table, whose descriptions are loaded into m_profiles
 * and whose records Save and Delete change one at a time. A profile being added is marked by
 * ProfileCount running one ahead of the entries list between New and its Save or Cancel. The table
 * watch's reloads are held back while an edit or a table write is under way, and run after the
 * next Save, Cancel or Delete click.
 */
#include "app/options_window.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "app/tray_controller.h"
#include "app/window_placement.h"
#include "base/exception.h"
#include "base/strings.h"
#include "check/ansi_text.h"
#include "check/profile_text.h"
#include "config/profile.h"
#include "os/message_box.h"

namespace app {
namespace {

// A small dialog holds much: the fonts and fields of the older desktops'
// dialogs, which it was drawn for, let every control be seen whole.
constexpr int kFontPixels = 11;
// Fixed heights that Named gives one-line fields and push buttons.
constexpr int kFieldHeight = 20;
constexpr int kButtonHeight = 22;
constexpr int kListRows = 4;
constexpr int kMargin = 4;
constexpr int kSpacing = 2;

// Sets the object name and, chosen at compile time from the widget's type, a fixed height:
// kFieldHeight for line edits, combo boxes and spin boxes, and kButtonHeight for push buttons.
// Other widgets keep their natural height.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  if constexpr (std::is_base_of_v<QLineEdit, T> || std::is_base_of_v<QComboBox, T> ||
                std::is_base_of_v<QSpinBox, T>) {
    widget->setFixedHeight(kFieldHeight);
  }
  if constexpr (std::is_base_of_v<QPushButton, T>) widget->setFixedHeight(kButtonHeight);
  return widget;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption,
                        const char* hint = nullptr) {
  auto* box = Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
  if (hint) box->setToolTip(QString::fromLatin1(hint));
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
  if (hint) button->setToolTip(QString::fromLatin1(hint));
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setBuddy(buddy);
  return label;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title) {
  return Named(new QGroupBox(QString::fromLatin1(title), parent), name);
}

template <typename L>
L* Tight(L* layout) {
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kSpacing);
  return layout;
}

// The field's text as UTF-8, which the profile text checks convert for the table.
std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

// Passwords show a star for each character, whatever the desktop's style draws.
class StarPasswords : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Changes only the echo character. The one style instance serves both password fields.
void ShowStars(QLineEdit* edit, QProxyStyle* style) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyle(style);
}

}  // namespace

// The profile fields as the table will take them, after the code-page and width checks of
// TypedProfile.
struct TForm1::Typed {
  std::string description;  // only when adding
  std::string login;
  std::string password;
};

TForm1::TForm1(TForm3& trayApp, std::string dataDir, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_trayApp(trayApp),
      m_dataDir(std::move(dataDir)),
      m_player(std::make_unique<platform::TPlayerWave>()) {
  setObjectName(QStringLiteral("TForm1"));
  // Parented to the window, so the window deletes it.
  m_passwordStyle = new StarPasswords;
  m_passwordStyle->setParent(this);
  setWindowTitle(QStringLiteral("Options for Vornel Inboxer"));
  setFixedSize(kClientWidth, kClientHeight);
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(kFontPixels);
  setFont(arial);
  // Sounds play without holding up the dialog. Button8Click sets this again before each play.
  m_player->Async = true;
  // The wave-file question is a replaceable function, and Button7Click asks it only when one is
  // set.
  AskForWaveFile = [](QWidget& owner) {
    return QFileDialog::getOpenFileName(&owner, QString(), QString(),
                                        QStringLiteral("Wave File (*.wav)"));
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
  layout->setSpacing(0);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  layout->addWidget(PageControl1);
  // The order matters. The controls must exist before BindSettings connects them, and the handlers
  // must be connected before FormCreate loads values, so the loaded values run the handlers.
  MakeServerPage();
  MakeOtherPage();
  BindSettings();
  FormCreate();
  // Made after the first load, with ReloadProfiles as its callback. ReloadProfiles calls Accept on
  // it after each reload.
  m_tableWatch = std::make_unique<config::ProfileTableWatch>(m_table, [this] { ReloadProfiles(); });
  // Connected after the buttons' own handlers: a reload held back by an edit
  // runs once the edit has ended.
  for (QPushButton* button : {Button2, Button3, Button4}) {
    connect(button, &QPushButton::clicked, this, [this] {
      if (m_reloadPending) ReloadProfiles();
    });
  }
}

void TForm1::ReloadProfiles() {
  // A reload now would wipe an add under way, unsaved edits (shown by Save or Cancel being
  // enabled) or a table write in progress. It is only marked pending, and the button connections
  // made in the constructor run it after the next Save, Cancel or Delete click.
  if (Adding() || Button2->isEnabled() || Button3->isEnabled() || m_writingTable) {
    m_reloadPending = true;
    return;
  }
  m_reloadPending = false;
  // The shown description is remembered so the same profile can be selected again after the list
  // is rebuilt.
  const std::string shown = SelectedDescription();
  try {
    config::LoadProfiles(m_table, m_dataDir, m_profiles);
  } catch (const base::Exception& e) {
    m_table.CloseTable();
    m_profiles.entries.clear();
    m_profiles.ProfileCount = 0;
    os::ShowMessage(e.Message());
  }
  m_tableWatch->Accept();
  FillProfileList();
  // FillProfileList enables the profile controls only when there are entries, so an emptied table
  // must disable them here.
  if (m_profiles.entries.empty()) {
    Edit1->clear();
    Edit2->clear();
    SetProfileEditsEnabled(false);
    ComboBox1->setEnabled(false);
    Button4->setEnabled(false);
  }
  const auto kept = std::find(m_profiles.entries.begin(), m_profiles.entries.end(), shown);
  // FillProfileList already shows the first entry, so only a different kept entry is selected
  // again. A description that is gone leaves the first entry shown.
  if (kept != m_profiles.entries.begin() && kept != m_profiles.entries.end()) {
    ComboBox1->setCurrentIndex(static_cast<int>(kept - m_profiles.entries.begin()));
    ShowProfile(shown);
  }
}

void TForm1::MakeServerPage() {
  auto* page = Named(new QWidget(PageControl1), "TabSheet1");
  PageControl1->addTab(page, QStringLiteral("HotMail Server"));
  auto* pageLayout = Tight(new QVBoxLayout(page));

  GroupBox1 = MakeGroup(page, "GroupBox1", "HotMail Server Profile");
  auto* profile = Tight(new QGridLayout(GroupBox1));
  ComboBox1 = Named(new QComboBox(GroupBox1), "ComboBox1");
  ComboBox1->setMaxVisibleItems(kListRows);
  // Starts disabled with the login, password and check fields; FillProfileList enables them all
  // once profiles exist.
  ComboBox1->setEnabled(false);
  Edit3 = Named(new QLineEdit(GroupBox1), "Edit3");
  Edit3->setToolTip(QStringLiteral("E.g. My E-mail Account"));
  Edit3->setPlaceholderText(Edit3->toolTip());
  // Hidden until New is clicked; EndEditing and Cancel hide it again.
  Edit3->hide();
  Edit1 = Named(new QLineEdit(GroupBox1), "Edit1");
  Edit1->setEnabled(false);
  Edit2 = Named(new QLineEdit(GroupBox1), "Edit2");
  ShowStars(Edit2, m_passwordStyle);
  Edit2->setMaxLength(kPasswordMaxLength);
  Edit2->setEnabled(false);
  CheckBox2 = MakeCheckBox(GroupBox1, "CheckBox2", "Check E-Mail",
                           "Click if you want to check mail for this profile");
  CheckBox2->setEnabled(false);
  profile->addWidget(MakeLabel(GroupBox1, "Account Descrip.", ComboBox1), 0, 0);
  // The new description is typed where the list stands.
  profile->addWidget(ComboBox1, 0, 1, 1, 2);
  profile->addWidget(Edit3, 0, 1, 1, 2);
  profile->addWidget(MakeLabel(GroupBox1, "Login Name", Edit1), 1, 0);
  profile->addWidget(Edit1, 1, 1, 1, 2);
  profile->addWidget(MakeLabel(GroupBox1, "Password", Edit2), 2, 0);
  profile->addWidget(Edit2, 2, 1);
  profile->addWidget(CheckBox2, 2, 2);
  profile->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kSpacing);
  Button1 = MakeButton(GroupBox1, "Button1", "New", "Add a new profile");
  Button2 = MakeButton(GroupBox1, "Button2", "Save", "Save this profile");
  Button4 = MakeButton(GroupBox1, "Button4", "Delete", "Delete this profile");
  Button3 = MakeButton(GroupBox1, "Button3", "Cancel", "Cancel your work");
  for (QPushButton* button : {Button1, Button2, Button4, Button3}) buttons->addWidget(button);
  // Save, Delete and Cancel start disabled. Typing, the check flag and New enable Save and Cancel,
  // and loaded profiles enable Delete.
  Button2->setEnabled(false);
  Button4->setEnabled(false);
  Button3->setEnabled(false);
  profile->addLayout(buttons, 3, 0, 1, 3);
  pageLayout->addWidget(GroupBox1);

  GroupBox2 = MakeGroup(page, "GroupBox2", "HTTP Proxy ");
  auto* proxy = Tight(new QGridLayout(GroupBox2));
  Edit4 = Named(new QLineEdit(GroupBox2), "Edit4");
  Edit6 = Named(new QLineEdit(GroupBox2), "Edit6");
  Edit7 = Named(new QLineEdit(GroupBox2), "Edit7");
  Edit8 = Named(new QLineEdit(GroupBox2), "Edit8");
  ShowStars(Edit8, m_passwordStyle);
  proxy->addWidget(MakeLabel(GroupBox2, "Proxy Server :", Edit4), 0, 0);
  proxy->addWidget(Edit4, 0, 1);
  proxy->addWidget(MakeLabel(GroupBox2, "Port :", Edit6), 0, 2);
  proxy->addWidget(Edit6, 0, 3);
  proxy->addWidget(MakeLabel(GroupBox2, "User Name :", Edit7), 1, 0);
  proxy->addWidget(Edit7, 1, 1);
  proxy->addWidget(MakeLabel(GroupBox2, "Password :", Edit8), 1, 2);
  proxy->addWidget(Edit8, 1, 3);
  proxy->setColumnStretch(1, 3);
  proxy->setColumnStretch(3, 2);
  pageLayout->addWidget(GroupBox2);

  GroupBox3 = MakeGroup(page, "GroupBox3", "Automatic Checking");
  auto* automatic = Tight(new QGridLayout(GroupBox3));
  CheckBox1 = MakeCheckBox(GroupBox3, "CheckBox1", "Automatic Check");
  // Checked by default until ShowSettings sets the loaded values.
  CheckBox1->setChecked(true);
  SpinEdit1 = Named(new QSpinBox(GroupBox3), "SpinEdit1");
  // The range and the default come from config, so the spin box never offers a time outside
  // kTimeMin to kTimeMax.
  SpinEdit1->setRange(config::kTimeMin, config::kTimeMax);
  SpinEdit1->setValue(config::kDefaultTime);
  CheckBox5 = MakeCheckBox(GroupBox3, "CheckBox5", "Check on Startup");
  CheckBox5->setChecked(true);
  CheckBox21 = MakeCheckBox(GroupBox3, "CheckBox21", "Double-click tray-icon to check mail");
  auto* every = new QHBoxLayout;
  every->setSpacing(kSpacing);
  every->addWidget(MakeLabel(GroupBox3, "Check every", SpinEdit1));
  every->addWidget(SpinEdit1);
  every->addWidget(new QLabel(QStringLiteral("mins."), GroupBox3));
  every->addStretch();
  automatic->addWidget(CheckBox1, 0, 0);
  automatic->addLayout(every, 0, 1);
  automatic->addWidget(CheckBox5, 1, 0);
  automatic->addWidget(CheckBox21, 2, 0, 1, 2);
  pageLayout->addWidget(GroupBox3);
  pageLayout->addStretch();
}

void TForm1::MakeOtherPage() {
  auto* page = Named(new QWidget(PageControl1), "TabSheet2");
  PageControl1->addTab(page, QStringLiteral("Dial-Up / Other Settings"));
  auto* pageLayout = Tight(new QVBoxLayout(page));

  GroupBox4 = MakeGroup(page, "GroupBox4", "Dial-up Networking");
  auto* dialUp = Tight(new QGridLayout(GroupBox4));
  Checkbox6 = Named(new QRadioButton(QStringLiteral("Dedicated Internet Connection"), GroupBox4),
                    "Checkbox6");
  Checkbox7 = Named(new QRadioButton(QStringLiteral("Dial-up Internet Connection"), GroupBox4),
                    "Checkbox7");
  // Both clear until the settings choose one.
  Checkbox6->setAutoExclusive(false);
  Checkbox7->setAutoExclusive(false);
  ComboBox3 = Named(new QComboBox(GroupBox4), "ComboBox3");
  Label3D14 = Named(MakeLabel(GroupBox4, "Connection", ComboBox3), "Label3D14");
  CheckBox17 = MakeCheckBox(GroupBox4, "CheckBox17", "Don't Hang-up after checking");
  CheckBox19 = MakeCheckBox(GroupBox4, "CheckBox19", "Force to hang-up after checking");
  CheckBox20 = MakeCheckBox(GroupBox4, "CheckBox20", "Check mail only when internet on-line");
  dialUp->addWidget(Checkbox6, 0, 0, 1, 2);
  dialUp->addWidget(Checkbox7, 1, 0, 1, 2);
  dialUp->addWidget(Label3D14, 2, 0);
  dialUp->addWidget(ComboBox3, 2, 1);
  dialUp->addWidget(CheckBox17, 3, 0, 1, 2);
  dialUp->addWidget(CheckBox19, 4, 0, 1, 2);
  dialUp->addWidget(CheckBox20, 5, 0, 1, 2);
  dialUp->setColumnStretch(1, 1);
  pageLayout->addWidget(GroupBox4);

  GroupBox5 = MakeGroup(page, "GroupBox5", "Sound Card Options");
  auto* sound = Tight(new QGridLayout(GroupBox5));
  CheckBox3 = MakeCheckBox(GroupBox5, "CheckBox3", "Play wave file on new mail");
  CheckBox11 = MakeCheckBox(GroupBox5, "CheckBox11", "Looping");
  Edit5 = Named(new QLineEdit(GroupBox5), "Edit5");
  Button8 = MakeButton(GroupBox5, "Button8", "Play", nullptr);
  Button7 = MakeButton(GroupBox5, "Button7", "Browse", nullptr);
  sound->addWidget(CheckBox3, 0, 0, 1, 3);
  sound->addWidget(CheckBox11, 1, 0, 1, 3);
  sound->addWidget(Edit5, 2, 0);
  sound->addWidget(Button8, 2, 1);
  sound->addWidget(Button7, 2, 2);
  sound->setColumnStretch(0, 1);
  pageLayout->addWidget(GroupBox5);
  pageLayout->addStretch();
}

void TForm1::BindSettings() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  // activated fires only on a user's choice, not on setCurrentIndex, so refilling or reselecting
  // the list in code never reloads a profile through here.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  // Any change of the flag, a profile shown included, is a change to save.
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { SetChanged(); });
  // Key presses in the login and password fields mark the profile changed, as eventFilter does.
  Edit1->installEventFilter(this);
  Edit2->installEventFilter(this);

  Settings& s = m_settings;
  // Each text field writes its converted text into its Settings member on every change. The
  // connection's context is the field itself, so the connection ends when the field does.
  auto text = [](QLineEdit* edit, std::string Settings::*field, Settings& settings) {
    connect(edit, &QLineEdit::textChanged, edit,
            [field, &settings](const QString& value) { settings.*field = check::ToAnsi(value); });
  };
  text(Edit4, &Settings::Proxy, s);
  text(Edit6, &Settings::Proxyport, s);
  text(Edit7, &Settings::Proxyuser, s);
  text(Edit8, &Settings::Proxypasswd, s);
  text(Edit5, &Settings::Playfile, s);
  // Each check box writes its state into its Settings flag on every toggle, the same way the text
  // fields do.
  auto flag = [](QCheckBox* box, bool Settings::*field, Settings& settings) {
    connect(box, &QCheckBox::toggled, box, [field, &settings](bool on) { settings.*field = on; });
  };
  flag(CheckBox1, &Settings::AutoCheck, s);
  flag(CheckBox5, &Settings::StartCheck, s);
  flag(CheckBox21, &Settings::DbClickCheck, s);
  flag(CheckBox3, &Settings::PlayCheck, s);
  flag(CheckBox11, &Settings::Loopcheck, s);
  flag(CheckBox20, &Settings::CheckOnline, s);
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
  // Every spin value goes through SetTime, whose own rules decide the stored time.
  connect(SpinEdit1, &QSpinBox::valueChanged, this,
          [this](int minutes) { m_settings.SetTime(minutes); });
  // The rule that keeps the two hang-up options apart is the settings'.
  connect(CheckBox17, &QCheckBox::toggled, this, [this](bool on) {
    m_settings.SetNoHangup(on);
    // The other box is set to what the settings now say. setChecked with an unchanged state emits
    // no toggle, which ends the back-and-forth between the pair.
    CheckBox19->setChecked(m_settings.Hangup());
  });
  connect(CheckBox19, &QCheckBox::toggled, this, [this](bool on) {
    m_settings.SetHangup(on);
    CheckBox17->setChecked(m_settings.NoHangup());
  });
  // Only the box being switched on acts. Turning the other off emits a toggle to off, which
  // returns at once, so the pair settles after one pass.
  connect(Checkbox6, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    m_settings.Internet = true;
    Checkbox7->setChecked(false);
    Checkbox6Click();
  });
  connect(Checkbox7, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    m_settings.Internet = false;
    Checkbox6->setChecked(false);
    Checkbox7Click();
  });
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
}

void TForm1::FormCreate() {
  platform::RasDialer& dialer = *m_trayApp.RasDialer;
  try {
    // The controls take the loaded values, running their handlers as a
    // user's change would, so the dependent controls follow.
    if (auto service =
            config::LoadSettings(m_settings, m_dataDir, dialer.Entries(), *m_trayApp.Timer1)) {
      dialer.SetService(*service);
    }
    ShowSettings();
    config::LoadProfiles(m_table, m_dataDir, m_profiles);
    FillProfileList();
    // Connections are listed after the settings are loaded, so RAS can select the saved one.
    FillConnectionList();
    const bool dialUp = Checkbox7->isChecked();
    // The connection list and its label follow the dial-up choice once the list is filled.
    Label3D14->setEnabled(dialUp);
    ComboBox3->setEnabled(dialUp);
  } catch (const base::Exception& e) {
    // A table that cannot be read whole is not half trusted: the program runs
    // on with no accounts, and the user learns why.
    m_table.CloseTable();
    m_profiles.entries.clear();
    m_profiles.ProfileCount = 0;
    ComboBox1->clear();
    os::ShowMessage(e.Message());
  }
}

void TForm1::ShowSettings() {
  // What LoadSettings holds goes into the controls whose handlers then write
  // it back unchanged: a copy keeps the values the first handlers would
  // otherwise overwrite.
  const Settings loaded = m_settings;
  CheckBox1->setChecked(loaded.AutoCheck);
  SpinEdit1->setValue(loaded.Time());
  CheckBox5->setChecked(loaded.StartCheck);
  CheckBox21->setChecked(loaded.DbClickCheck);
  CheckBox3->setChecked(loaded.PlayCheck);
  Edit5->setText(check::FromAnsi(loaded.Playfile));
  CheckBox11->setChecked(loaded.Loopcheck);
  (loaded.Internet ? Checkbox6 : Checkbox7)->setChecked(true);
  CheckBox17->setChecked(loaded.NoHangup());
  CheckBox19->setChecked(loaded.Hangup());
  CheckBox20->setChecked(loaded.CheckOnline);
  Edit4->setText(check::FromAnsi(loaded.Proxy));
  Edit6->setText(check::FromAnsi(loaded.Proxyport));
  Edit7->setText(check::FromAnsi(loaded.Proxyuser));
  Edit8->setText(check::FromAnsi(loaded.Proxypasswd));
  // Restored after every control is set, in case a handler changed a value along the way, such as
  // a hang-up flag rewritten through its partner box.
  m_settings = loaded;
  // Called directly because a control already in the loaded state emits no toggle, and its
  // dependent controls would otherwise keep their old enabled state.
  CheckBox1Click();
  CheckBox3Click();
  loaded.Internet ? Checkbox6Click() : Checkbox7Click();
}

void TForm1::FillProfileList() {
  ComboBox1->clear();
  for (const std::string& entry : m_profiles.entries) ComboBox1->addItem(check::FromAnsi(entry));
  if (m_profiles.entries.empty()) return;
  SetProfileEditsEnabled(true);
  ComboBox1->setEnabled(true);
  Button4->setEnabled(true);
  // Shows the first profile. With no entries the function returned above, and the controls keep
  // their state for the caller to settle.
  ComboBox1->setCurrentIndex(0);
  ShowProfile(m_profiles.entries.front());
}

void TForm1::FillConnectionList() {
  ComboBox3->clear();
  // Position 0 is kNone, so dialer entry i sits at position i + 1, and RAS counts positions from
  // kNone.
  ComboBox3->addItem(QString::fromLatin1(kNone));
  for (const std::string& entry : m_trayApp.RasDialer->Entries()) {
    ComboBox3->addItem(check::FromAnsi(entry));
  }
  // An RAS outside the list leaves whatever current index the refilled list has.
  if (m_settings.RAS >= 0 && m_settings.RAS < ComboBox3->count()) {
    ComboBox3->setCurrentIndex(m_settings.RAS);
  }
}

TForm1::~TForm1() {
  m_table.CloseTable();
  try {
    // Settings are saved whenever the window is destroyed, so no control needs a separate save.
    config::SaveSettings(m_settings, m_dataDir);
  } catch (const base::Exception& e) {
    // The program is ending: say what was not kept rather than lose it silently.
    os::ShowMessage(e.Message());
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  CentreOnScreen(*this);
  // Each program-driven show starts with nothing to save, and the sound controls follow the play
  // flag again.
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  CheckBox3Click();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // With no connection chosen, the dedicated connection is selected. Its handler sets Internet to
  // true.
  if (ComboBox3->currentText() == QLatin1String(kNone)) Checkbox6->setChecked(true);
  // The timer takes the settings as they stand when the window closes.
  config::ApplyTimer(m_settings, *m_trayApp.Timer1);
  QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in enabled fields count, so keys pressed while no profile exists leave Save
  // off.
  if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2) &&
      static_cast<QWidget*>(watched)->isEnabled()) {
    SetChanged();
  }
  return QWidget::eventFilter(watched, event);
}

bool TForm1::Adding() const {
  // True between New and its Save or Cancel. New raises ProfileCount one above the entry count,
  // and Save's push_back or Cancel's decrement brings the two level again. For example, 2 entries
  // with a count of 3 means adding.
  return m_profiles.ProfileCount != static_cast<int>(m_profiles.entries.size());
}

std::string TForm1::SelectedDescription() const {
  const int index = ComboBox1->currentIndex();
  // Empty when nothing is selected or the index lies beyond the entries.
  if (index < 0 || index >= static_cast<int>(m_profiles.entries.size())) return {};
  return m_profiles.entries[static_cast<std::size_t>(index)];
}

void TForm1::ShowProfile(const std::string& description) {
  // Does nothing when the table is closed or holds no record of that description, leaving the
  // fields as they were.
  if (!m_table.Active()) return;
  const std::optional<config::Profile> profile = config::ReadProfile(m_table, description);
  if (!profile) return;
  Edit1->setText(check::FromAnsi(profile->Name));
  Edit2->setText(check::FromAnsi(profile->Password));
  CheckBox2->setChecked(profile->Check);
}

void TForm1::SetProfileEditsEnabled(bool on) {
  Edit1->setEnabled(on);
  Edit2->setEnabled(on);
  CheckBox2->setEnabled(on);
}

void TForm1::SetChanged() {
  Button2->setEnabled(true);
  Button3->setEnabled(true);
}

void TForm1::EndEditing() {
  // Leaves the form in the plain browsing state, with nothing left to save.
  ComboBox1->setEnabled(true);
  Edit3->hide();
  Button1->setEnabled(true);
  Button2->setEnabled(false);
  Button3->setEnabled(false);
}

void TForm1::Button1Click() {
  Button1->setEnabled(false);
  Button4->setEnabled(false);
  Button3->setEnabled(true);
  Button2->setEnabled(true);
  Edit3->show();
  Edit3->raise();
  ComboBox1->setEnabled(false);
  SetProfileEditsEnabled(true);
  Edit1->clear();
  Edit2->clear();
  Edit3->clear();
  Edit3->setFocus();
  // From here until Save or Cancel, Adding() is true.
  ++m_profiles.ProfileCount;
}

std::optional<TForm1::Typed> TForm1::TypedProfile(bool adding) {
  // The code page is known only while the table is open. Otherwise nullopt goes to the checks.
  const std::optional<config::DbfCodePage> page =
      m_table.Active() ? std::optional(m_table.CodePage()) : std::nullopt;
  // A table that is not open refuses the save itself, with its own message.
  auto width = [this](const char* field) {
    // With no open table, no width limit applies to the text.
    return m_table.Active() ? m_table.FieldWidth(field) : std::numeric_limits<std::size_t>::max();
  };
  Typed typed;
  try {
    if (adding) {
      typed.description =
          check::ProfileFieldText(Utf8(Edit3), "description", page, width(config::kFieldProfile));
    }
    typed.login =
        check::ProfileFieldText(Utf8(Edit1), "login name", page, width(config::kFieldName));
    typed.password = check::ProfilePasswordText(Utf8(Edit2), page);
  } catch (const check::EProfileText& e) {
    QString message = QString::fromStdString(e.Message());
    // The check's message gets a capital first letter and a closing full stop before it is shown.
    // The result is nullopt, so nothing is written.
    message[0] = message[0].toUpper();
    os::ShowMessage(check::ToAnsi(message + QLatin1Char('.')));
    return std::nullopt;
  }
  if (adding) {
    // Every lookup finds the first of two equal descriptions, and a check
    // skips an empty one: such a record could never be reached.
    if (base::Trim(typed.description).empty()) {
      os::ShowMessage("Give the profile a description.");
      return std::nullopt;
    }
    // With the table closed, duplicates are looked for in the loaded list instead.
    const bool twin = m_table.Active()
                          ? m_table.FindProfile(typed.description)
                          : std::find(m_profiles.entries.begin(), m_profiles.entries.end(),
                                      typed.description) != m_profiles.entries.end();
    if (twin) {
      os::ShowMessage("A profile named \"" + typed.description + "\" exists already.");
      return std::nullopt;
    }
  }
  return typed;
}

void TForm1::Button2Click() {
  const bool adding = Adding();
  const std::optional<Typed> typed = TypedProfile(adding);
  if (!typed) return;
  // While the write runs, m_writingTable holds back any reload it sets off. The rollback clears it
  // on every way out, the early return included.
  const QScopedValueRollback writing(m_writingTable, true);
  try {
    if (adding) {
      config::AddProfile(
          m_table, {typed->description, typed->login, typed->password, CheckBox2->isChecked()});
    } else {
      // A change keeps the selected description and rewrites only the login, the password and the
      // check flag.
      config::ChangeProfile(m_table, SelectedDescription(),
                            {typed->login, typed->password, CheckBox2->isChecked()});
    }
  } catch (const base::Exception& e) {
    os::ShowMessage(e.Message());
    return;
  }
  ComboBox1->setEnabled(true);
  if (adding) {
    // The list gains the entry only after the table has taken it, which also brings the entries
    // level with ProfileCount and ends the add.
    m_profiles.entries.push_back(typed->description);
    ComboBox1->addItem(Edit3->text());
  }
  EndEditing();
  Button4->setEnabled(true);
  // The new profile is last, at ProfileCount - 1. With two stored profiles the third is selected
  // at index 2.
  if (adding) ComboBox1->setCurrentIndex(m_profiles.ProfileCount - 1);
}

void TForm1::Button3Click() {
  if (Adding()) {
    // Undoes New's increment, which ends the add.
    --m_profiles.ProfileCount;
    ComboBox1->setEnabled(true);
    Edit3->hide();
    // Shows the stored values of the profile still selected, discarding what was typed.
    ShowProfile(SelectedDescription());
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    // An empty current text means no profile exists, so Delete and the fields stay off.
    Button4->setEnabled(!ComboBox1->currentText().isEmpty());
    if (ComboBox1->currentText().isEmpty()) {
      SetProfileEditsEnabled(false);
      ComboBox1->setEnabled(false);
    }
    return;
  }
  ComboBox1->setEnabled(true);
  Edit3->hide();
  ShowProfile(SelectedDescription());
  Button1->setEnabled(true);
  Button4->setEnabled(true);
  Button2->setEnabled(false);
  // An edit to an existing profile is dropped by showing the stored record again.
  Button3->setEnabled(false);
}

void TForm1::Button4Click() {
  const int index = ComboBox1->currentIndex();
  // With nothing valid selected there is nothing to delete.
  if (index < 0 || index >= static_cast<int>(m_profiles.entries.size())) return;
  // Holds back reloads during the delete, as in Button2Click.
  const QScopedValueRollback writing(m_writingTable, true);
  try {
    config::DeleteProfile(m_table, m_profiles.entries[static_cast<std::size_t>(index)]);
  } catch (const base::Exception& e) {
    os::ShowMessage(e.Message());
    return;
  }
  // The list and the count shrink only after the table delete succeeds, so a failure leaves all
  // three in step.
  m_profiles.entries.erase(m_profiles.entries.begin() + index);
  ComboBox1->removeItem(index);
  --m_profiles.ProfileCount;
  // With the last profile gone the form is left empty and disabled.
  if (m_profiles.ProfileCount == 0) {
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(-1);
    SetProfileEditsEnabled(false);
    ComboBox1->setEnabled(false);
    Button4->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    return;
  }
  ComboBox1->setCurrentIndex(0);
  ShowProfile(SelectedDescription());
  // What was being changed is gone: the first profile is shown as stored.
  Button2->setEnabled(false);
  Button3->setEnabled(false);
}

void TForm1::ComboBox1Change() { ShowProfile(SelectedDescription()); }

void TForm1::CheckBox1Click() { SpinEdit1->setEnabled(CheckBox1->isChecked()); }

void TForm1::CheckBox3Click() {
  // The wave file, its buttons and Looping can be used only while playing a sound is on.
  const bool on = CheckBox3->isChecked();
  for (QWidget* control : {static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Button7),
                           static_cast<QWidget*>(Button8), static_cast<QWidget*>(CheckBox11)}) {
    control->setEnabled(on);
  }
}

void TForm1::Checkbox6Click() {
  // A dedicated connection needs none of the dial-up controls.
  for (QWidget* control : {static_cast<QWidget*>(Label3D14), static_cast<QWidget*>(ComboBox3),
                           static_cast<QWidget*>(CheckBox17), static_cast<QWidget*>(CheckBox19),
                           static_cast<QWidget*>(CheckBox20)}) {
    control->setEnabled(false);
  }
}

void TForm1::Checkbox7Click() {
  // A dial-up connection enables every dial-up control again.
  for (QWidget* control : {static_cast<QWidget*>(Label3D14), static_cast<QWidget*>(ComboBox3),
                           static_cast<QWidget*>(CheckBox17), static_cast<QWidget*>(CheckBox19),
                           static_cast<QWidget*>(CheckBox20)}) {
    control->setEnabled(true);
  }
}

void TForm1::ComboBox3Change() {
  const int position = ComboBox3->currentIndex();
  // ChooseConnection runs for every position, 0 included, so the settings record the choice before
  // any radio changes.
  const std::optional<std::string> service =
      m_settings.ChooseConnection(position, m_trayApp.RasDialer->Entries());
  // Position 0 is kNone and switches to the dedicated connection, whose handler sets Internet and
  // disables the dial-up controls.
  if (position == 0) {
    Checkbox6->setChecked(true);
    return;
  }
  // The dialer takes the service only when ChooseConnection names one.
  if (service) m_trayApp.RasDialer->SetService(*service);
}

void TForm1::Button7Click() {
  // A cancelled or absent file question leaves the path as it was.
  const QString file = AskForWaveFile ? AskForWaveFile(*this) : QString();
  if (!file.isEmpty()) Edit5->setText(file);
}

void TForm1::Button8Click() {
  // An empty path plays nothing.
  if (Edit5->text().isEmpty()) return;
  // A path names the file in the file system's own encoding.
  m_player->WaveName = Edit5->text().toLocal8Bit().toStdString();
  m_player->Async = true;  // the window never waits for a sound
  m_player->Play();
}

}  // namespace app
