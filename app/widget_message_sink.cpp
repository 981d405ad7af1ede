#include "app/widget_message_sink.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/ansi_text.h"

namespace app {

void WidgetMessageSink::Show(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), FromAnsi(text),
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

}  // namespace app
