#include "app/ApplicationWiring.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ApplicationWiring::configure(app);
    return ApplicationWiring::run(app);
}
