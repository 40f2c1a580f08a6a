// Program entry: the bar window is the start-up form; unloading it ends the program.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
