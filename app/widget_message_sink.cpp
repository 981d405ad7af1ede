/*
 * Shows each message in a modal box titled with the application name, with the ANSI text converted
 * for display, and returns once the box is closed.
 */
#include "app/widget_message_sink.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "check/ansi_text.h"

namespace app {

void WidgetMessageSink::Show(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), check::FromAnsi(text),
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

}  // namespace app
