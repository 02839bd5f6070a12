// The demonstration application: a small note window that, like many programs, keeps running
// after its only window has been closed. Wickerlane is what makes it quit.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class NoteWindow : public QWidget {
public:
    NoteWindow() {
        setWindowTitle(QStringLiteral("Lingering Notes"));
        // Passing this installs the layout on the window, and addWidget then makes the window the
        // label's parent, so neither needs a delete.
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(
            QStringLiteral("<h2>Lingering Notes</h2>"
                           "<p>Close this window with its close button.</p>"
                           "<p>On its own this program would keep running without a window.<br>"
                           "Wickerlane notices the close and asks it to quit.</p>"));
        text->setTextFormat(Qt::RichText);
        layout->addWidget(text);
        resize(420, 180);
    }

protected:
    // Accepting the event only hides the window; the object lives on in main's stack frame.
    void closeEvent(QCloseEvent* event) override {
        std::printf("Lingering Notes: window closed, still running\n");
        // Piped stdout is usually block-buffered, so without the flush this line could stay unseen
        // while the process lingers.
        std::fflush(stdout);
        event->accept();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lingering-notes"));
    // Qt's default is to leave exec() once the last window closes; switching that off keeps the
    // process alive.
    QApplication::setQuitOnLastWindowClosed(false);
    NoteWindow window;
    window.show();
    std::printf("Lingering Notes: running as pid %d\n",
                static_cast<int>(QApplication::applicationPid()));
    std::fflush(stdout);
    return app.exec();
}
