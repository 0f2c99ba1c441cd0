#include "platform/Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>

namespace {

ExceptionReporter& reporter()
{
    static ExceptionReporter installed;
    return installed;
}

}  // namespace

void setExceptionReporter(ExceptionReporter r) { reporter() = std::move(r); }

void showException(const std::exception& error)
{
    // Our own messages are marked for translation where they are raised; any other passes as it is.
    const QString message = QCoreApplication::translate("TForm1", error.what());
    if (reporter()) {
        reporter()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::translate("TForm1", "ぽてまるスロット"),
                          message);
}
