#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// The connecting window (TForm9): the progress of a dial, with Cancel. The
// check cycle shows and closes it; the dialer's events set its label.
namespace app {

class TForm3;

class TForm9 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm9(TForm3& trayApp, QWidget* parent = nullptr);

  QLabel* Image1;
  QLabel* Label1;
  QPushButton* Button1;

 private:
  void Button1Click();

  TForm3& m_trayApp;
};

}  // namespace app
