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

} // namespace

void setExceptionReporter(ExceptionReporter r)
{
    reporter() = std::move(r);
}

void showException(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    if (reporter()) {
        reporter()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
}
