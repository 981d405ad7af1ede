#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// The connecting window (TForm9): the progress of a dial, with Cancel.
namespace app {

class TForm3;

class TForm9 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm9(TForm3& trayApp, QWidget* parent = nullptr);

  QLabel* Label1;
  QPushButton* Button1;

 private:
  TForm3& m_trayApp;
};

}  // namespace app
