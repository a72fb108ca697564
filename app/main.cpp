// Paivo, the reader: paivo [book.txt]

#include "ui/PaivoApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Paivo");
    QApplication::setOrganizationName("Paivo");
    QApplication::setDesktopFileName("paivo");
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CPaivoApp app;
    if (!app.initInstance(arguments))
        return 1;
    const int status = QApplication::exec();
    app.exitInstance();
    return status;
}
