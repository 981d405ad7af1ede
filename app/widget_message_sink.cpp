#include "app/widget_message_sink.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/ansi_text.h"

namespace app {

WidgetMessageSink::WidgetMessageSink() : m_previous(os::SetMessageSink(this)) {}

WidgetMessageSink::~WidgetMessageSink() { os::SetMessageSink(m_previous); }

void WidgetMessageSink::Show(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), FromAnsi(text),
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

}  // namespace app
