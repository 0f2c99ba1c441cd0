// The program: start-up, the main window, the event loop.

#include "Unit1.h"
#include "startup/StartApplication.h"

int main(int argc, char* argv[])
{
    StartedApplication program = startApplication(argc, argv);
    if (program.exitCode)
        return *program.exitCode;
    program.mainWindow->show();
    return QApplication::exec();
}
